/*
 * Drives a CDialog's life. openDialogWindow builds the DialogWindow from the registered template,
 * gives it a view and runs OnInitDialog. DoModal then runs the modal loop unless the dialog has
 * already ended, and tears down with WM_DESTROY. The destructor tears down quietly, without
 * WM_DESTROY. OnWndMsg gives the message map the first chance, then maps IDOK, IDCANCEL and
 * WM_CLOSE to OnOK and OnCancel.
 */
#include "platform/afx/Dialog.h"

#include <stdexcept>
#include <string>

#include "platform/afx/DialogWindow.h"
#include "platform/afx/WindowSystem.h"

using ostrel::afx::commandParam;
using ostrel::afx::Control;
using ostrel::afx::ControlKind;

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  ostrel::afx::DialogWindow* dialog = ostrel::afx::dialogOf(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->m_hWnd : nullptr);
  Control* control = dialog ? dialog->control(nIDC) : nullptr;
  // A null dialog from dialogOf also ends here, as for a missing id.
  if (!control) throw std::logic_error("DDX_Control: the dialog has no control " + std::to_string(nIDC));
  if (!rControl.wraps(control->kind()))
    throw std::logic_error("DDX_Control: control " + std::to_string(nIDC) + " is of another class than its wrapper");
  // Binding comes only after the kind check, so a wrapper is never bound to a control of another
  // class.
  control->bind(rControl);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* /*pParentWnd*/) : templateId_(nIDTemplate) {}

CDialog::~CDialog() { ostrel::afx::closeDialogWindow(*this, ostrel::afx::Teardown::Quiet); }

INT_PTR CDialog::DoModal() {
  if (!ostrel::afx::openDialogWindow(*this)) return -1;
  // OnInitDialog may already have called EndDialog; then the loop is skipped and that result is
  // returned.
  if (!window_->ended()) ostrel::afx::windowSystem().runModal(*window_);
  const INT_PTR result = window_->result();
  ostrel::afx::closeDialogWindow(*this, ostrel::afx::Teardown::Destroy);
  return result;
}

BOOL CDialog::OnInitDialog() {
  CDataExchange exchange{FALSE, this};
  DoDataExchange(&exchange);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::EndDialog(int nResult) {
  // Before the window opens, or after it closes, EndDialog does nothing.
  if (window_) window_->end(nResult);
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!window_ || pMsg->message != WM_KEYDOWN) return FALSE;
  if (pMsg->wParam == VK_RETURN) {
    // Enter is consumed even when pressDefaultButton sends nothing.
    pressDefaultButton();
    return TRUE;
  }
  if (pMsg->wParam == VK_ESCAPE) {
    SendMessage(WM_COMMAND, commandParam(IDCANCEL, BN_CLICKED));
    return TRUE;
  }
  return FALSE;
}

// A disabled or hidden default button makes Enter do nothing.
void CDialog::pressDefaultButton() {
  // Only the first BS_DEFPUSHBUTTON button in template order counts; when it is disabled or
  // hidden, the return also skips the IDOK fallback.
  for (const auto& control : window_->controls()) {
    if (control->kind() != ControlKind::Button || !(control->style() & BS_DEFPUSHBUTTON)) continue;
    if (control->enabled() && control->visible()) SendMessage(WM_COMMAND, commandParam(control->id(), BN_CLICKED));
    return;
  }
  SendMessage(WM_COMMAND, commandParam(IDOK, BN_CLICKED));
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam) {
  if (CWnd::OnWndMsg(message, wParam)) return TRUE;
  if (message == WM_CLOSE) {
    OnCancel();
    return TRUE;
  }
  // Only BN_CLICKED ends a dialog; other notifications from IDOK or IDCANCEL fall through.
  if (message != WM_COMMAND || ostrel::afx::commandNotification(wParam) != BN_CLICKED) return FALSE;
  switch (ostrel::afx::commandId(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

namespace ostrel::afx {

bool openDialogWindow(CDialog& dialog) {
  const DialogTemplate* dialogTemplate = DialogResource::find(dialog.templateId_);
  // An unregistered template, or a dialog already open, refuses; DoModal then answers -1.
  if (!dialogTemplate || dialog.window_) return false;
  dialog.window_ = std::make_unique<DialogWindow>(dialog, *dialogTemplate);
  dialog.window_->bind(dialog);
  dialog.window_->setView(windowSystem().createView(*dialog.window_));
  // OnInitDialog runs last, once the window and its controls exist for DDX_Control to find.
  dialog.OnInitDialog();
  return true;
}

void closeDialogWindow(CDialog& dialog, Teardown teardown) {
  if (!dialog.window_) return;
  if (teardown == Teardown::Destroy) dialog.SendMessage(WM_DESTROY);
  dialog.window_->setView(nullptr);
  dialog.window_.reset();
}

}  // namespace ostrel::afx
