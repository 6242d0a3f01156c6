#pragma once
// CFileDialog: the modal dialog in which the operator chooses a file.
//
// Without a parent the application's main window owns it, and takes no input while it is open.
// The filter string has the form "EDS File (*.eds)|*.eds" (FileDialogRequest.h).

#include "platform/afx/CString.h"
#include "platform/afx/FileDialogRequest.h"
#include "platform/afx/Wnd.h"

class CFileDialog {
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);

  // IDOK once a file is chosen, IDCANCEL otherwise.
  INT_PTR DoModal();
  // The chosen file's full path; empty until one is chosen.
  CString GetPathName() const;

 private:
  ostrel::afx::FileDialogRequest request_;
  CWnd* parent_;
  CString path_;
};
