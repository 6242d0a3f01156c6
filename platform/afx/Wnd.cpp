/*
 * Implements CWnd over its HWND, which points at a core window. Each call checks m_hWnd, forwards
 * to that window's state (enabled, visible, text, id, messages), and answers FALSE, 0 or empty
 * when there is none. GetDlgItem and the timers work only when the window is a dialog, and they go
 * through its DialogWindow. After every timer change the dialog is told, so its view can schedule
 * the next delivery. Message maps chain through base pointers; OnWndMsg walks them from the most
 * derived one, and the first matching entry handles the message.
 */
#include "platform/afx/Wnd.h"

#include <cstring>
#include <string>

#include "platform/afx/DialogWindow.h"
#include "platform/afx/Utf8.h"
#include "platform/afx/WindowSystem.h"

// Detaches this wrapper from its window before the wrapper is destroyed.
CWnd::~CWnd() {
  if (m_hWnd) m_hWnd->unbind(*this);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  if (!m_hWnd) return FALSE;
  const bool wasDisabled = !m_hWnd->enabled();
  m_hWnd->setEnabled(bEnable != FALSE);
  return wasDisabled;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  if (!m_hWnd) return FALSE;
  const bool wasVisible = m_hWnd->visible();
  // Any command but SW_HIDE shows the window, SW_SHOW (1) among them.
  m_hWnd->setVisible(nCmdShow != SW_HIDE);
  return wasVisible;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && m_hWnd->enabled(); }

BOOL CWnd::IsWindowVisible() const { return m_hWnd && m_hWnd->visible(); }

void CWnd::SetWindowText(LPCTSTR lpszString) {
  if (m_hWnd) m_hWnd->setText(lpszString ? lpszString : "");
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
  if (!lpszStringBuf || nMaxCount <= 0) return 0;
  const std::string text = m_hWnd ? m_hWnd->text() : std::string();
  // One byte is kept for the terminating zero. With nMaxCount 3 and the text "héllo" (h is one
  // byte, é two), the limit is 2 bytes: é would not fit whole, so only "h" is copied and 1 is
  // returned.
  const std::size_t length = ostrel::afx::utf8::fittingPrefix(text, static_cast<std::size_t>(nMaxCount - 1));
  std::memcpy(lpszStringBuf, text.data(), length);
  lpszStringBuf[length] = '\0';
  return static_cast<int>(length);
}

void CWnd::GetWindowText(CString& rString) const { rString = CString(m_hWnd ? m_hWnd->text() : std::string()); }

// Counts UTF-8 bytes, not characters, so a buffer of this length plus one receives the whole text
// from GetWindowText.
int CWnd::GetWindowTextLength() const { return m_hWnd ? static_cast<int>(m_hWnd->text().size()) : 0; }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int GetDlgCtrlID(HWND hWnd) { return hWnd ? hWnd->id() : 0; }

CWnd* CWnd::GetDlgItem(int nID) const {
  if (!m_hWnd || !m_hWnd->isDialog()) return nullptr;
  ostrel::afx::Control* control = m_hWnd->dialog().control(nID);
  return control ? &control->wrapper() : nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return m_hWnd ? m_hWnd->handle(message, wParam, lParam) : 0;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  // The replaced icon comes back through the LRESULT and is cast back to a handle.
  const LRESULT previous = SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
  return reinterpret_cast<HICON>(previous);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  if (!m_hWnd || !m_hWnd->isDialog()) return 0;
  ostrel::afx::DialogWindow& dialog = m_hWnd->dialog();
  // Due times start from the window system's clock; with none installed, the process ends here.
  dialog.timers().set(nIDEvent, ostrel::afx::Millis{nElapse}, ostrel::afx::windowSystem().now(), lpfnTimer);
  // The view is told even when nothing was running under this id, since the next due time may have
  // moved.
  dialog.timersChanged();
  return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  if (!m_hWnd || !m_hWnd->isDialog()) return FALSE;
  ostrel::afx::DialogWindow& dialog = m_hWnd->dialog();
  const bool killed = dialog.timers().kill(nIDEvent);
  dialog.timersChanged();
  return killed;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType, LPCTSTR lpszDetails) {
  ostrel::afx::DialogWindow* owner = ostrel::afx::dialogOf(m_hWnd);
  // Lives until messageBox returns, so it spans the whole modal box.
  const ostrel::afx::OwnedModal modal(owner);
  // A null text and null details become empty strings.
  return ostrel::afx::windowSystem().messageBox(
      owner, {lpszCaption ? lpszCaption : "Error", lpszText ? lpszText : "", nType, lpszDetails ? lpszDetails : ""});
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/) { return FALSE; }

bool CWnd::wraps(ostrel::afx::ControlKind /*kind*/) const { return true; }

const ostrel::afx::MessageMap* CWnd::GetThisMessageMap() {
  // The closing entry's null handler ends OnWndMsg's inner loop, and the null base ends the chain
  // of maps.
  static const ostrel::afx::MessageMapEntry none[] = {{0, 0, 0, nullptr}};
  static const ostrel::afx::MessageMap map{nullptr, none};
  return &map;
}

const ostrel::afx::MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

bool takes(const ostrel::afx::MessageMapEntry& entry, const CWnd& window, UINT message, WPARAM wParam) {
  if (entry.message != message) return false;
  // Other messages match on the message alone; WM_COMMAND must also match the notification code
  // and the control id.
  if (message != WM_COMMAND) return true;
  if (entry.notification != ostrel::afx::commandNotification(wParam)) return false;
  // A fixed-id entry compares its id directly; an idOf entry asks the window for its id each time
  // a message is routed.
  if (!entry.idOf) return entry.id == ostrel::afx::commandId(wParam);
  const int id = entry.idOf(window);
  return id != 0 && id == ostrel::afx::commandId(wParam);  // 0: the window has no such button
}

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam) {
  for (const ostrel::afx::MessageMap* map = GetMessageMap(); map; map = map->base) {
    // Entries are tried in order within a map, and derived maps come before their bases, so the
    // first match wins.
    for (const ostrel::afx::MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
      if (takes(*entry, *this, message, wParam)) {
        entry->handler(*this, wParam);
        return TRUE;
      }
    }
  }
  return FALSE;
}

void CWnd::OnTimer(UINT_PTR /*nIDEvent*/) {}

void CWnd::OnDestroy() {}
