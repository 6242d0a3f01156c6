/*
 * Implements the wrappers' shorthands as SendMessage calls carrying the matching class message.
 * Each wrapper's wraps() is the check that DDX_Control uses to refuse a control of another kind. A
 * tool tip is stored on the control itself, which is found through its dialog by id.
 */
#include "platform/afx/Controls.h"

#include "platform/afx/DialogWindow.h"

using ostrel::afx::ControlKind;

namespace {

// LRESULT answers narrow to int, the type of the wrappers' indices and error answers.
int intResult(LRESULT result) { return static_cast<int>(result); }

// The string travels in LPARAM as its pointer, the way these messages carry text.
LPARAM textParam(LPCTSTR text) { return reinterpret_cast<LPARAM>(text); }

}  // namespace

bool CButton::wraps(ControlKind kind) const { return kind == ControlKind::Button; }

void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }

bool CEdit::wraps(ControlKind kind) const { return kind == ControlKind::Edit; }

int CComboBox::AddString(LPCTSTR lpszString) { return intResult(SendMessage(CB_ADDSTRING, 0, textParam(lpszString))); }

int CComboBox::SetCurSel(int nSelect) { return intResult(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }

int CComboBox::GetCurSel() const { return intResult(SendMessage(CB_GETCURSEL)); }

void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }

int CComboBox::GetCount() const { return intResult(SendMessage(CB_GETCOUNT)); }

bool CComboBox::wraps(ControlKind kind) const { return kind == ControlKind::ComboBox; }

int CListBox::AddString(LPCTSTR lpszString) { return intResult(SendMessage(LB_ADDSTRING, 0, textParam(lpszString))); }

int CListBox::SetCurSel(int nSelect) { return intResult(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }

int CListBox::GetCurSel() const { return intResult(SendMessage(LB_GETCURSEL)); }

void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }

int CListBox::GetCount() const { return intResult(SendMessage(LB_GETCOUNT)); }

bool CListBox::wraps(ControlKind kind) const { return kind == ControlKind::ListBox; }

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText) {
  const HWND window = pWnd ? pWnd->m_hWnd : nullptr;
  // A null wrapper, a wrapper with no window, or the dialog window itself gives no control, and so
  // FALSE.
  ostrel::afx::Control* control = window && !window->isDialog() ? window->dialog().control(window->id()) : nullptr;
  if (!control) return FALSE;
  // A null text stores an empty tip, which still replaces the earlier one.
  control->setTip(lpszText ? lpszText : "");
  return TRUE;
}
