#pragma once
// CDialog: a modal dialog on a registered dialog template, as the programs derive theirs.
//
// DoModal opens the window from template nIDTemplate (DialogResource), runs OnInitDialog — whose
// base binds the wrappers through DoDataExchange — and the realisation's modal loop until
// EndDialog, then sends WM_DESTROY (OnDestroy, through the message map) and destroys the window.
// The defaults that end a dialog: IDOK (OnOK) with IDOK; IDCANCEL and closing the window (OnCancel)
// with IDCANCEL. The base PreTranslateMessage turns Enter into a click of the default push button
// (BS_DEFPUSHBUTTON) — or IDOK without one — and Escape into IDCANCEL.

#include <memory>

#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/Wnd.h"

namespace ostrel::afx {
class DialogWindow;
}

class CDataExchange {
 public:
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};

// Binds rControl to the dialog's control nIDC. A template without that control, or a wrapper of
// another control class, is a programming error: std::logic_error.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
 public:
  // The programs' dialogs have no parent window.
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // EndDialog's result, or -1 when the template is not registered.
  virtual INT_PTR DoModal();
  // Binds the wrappers (DoDataExchange); TRUE.
  virtual BOOL OnInitDialog();
  // Ends the modal loop with nResult once the current message is handled.
  void EndDialog(int nResult);
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();
  virtual void OnCancel();
  BOOL OnWndMsg(UINT message, WPARAM wParam) override;

 private:
  friend bool ostrel::afx::openDialogWindow(CDialog& dialog);
  friend void ostrel::afx::closeDialogWindow(CDialog& dialog, ostrel::afx::Teardown teardown);

  void pressDefaultButton();

  UINT templateId_;
  std::unique_ptr<ostrel::afx::DialogWindow> window_;
};
