#pragma once
// CWnd: a program's handle on one window — the dialog or one of its controls — as MFC programs
// use it.
//
// A CWnd stands for the window its m_hWnd points at: a CDialog for its own window, a control
// wrapper once DDX_Control has bound it, and the wrappers GetDlgItem hands out. Once its window
// is gone m_hWnd is null, and a CWnd with no window does nothing and answers FALSE, 0 or an
// empty text. User-interface thread only.

#include "platform/afx/CString.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/afx/MessageBoxRequest.h"
#include "platform/afx/MessageMap.h"
#include "platform/afx/Messages.h"
#include "platform/afx/WinTypes.h"

namespace ostrel::afx {
class DialogWindow;
}

// ShowWindow's commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 1;

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  HWND m_hWnd = nullptr;

  // Both answer the previous state: nonzero if the window was disabled, or visible.
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;

  // The program's text: an edit's limit does not apply; a combo box's edit field takes it.
  void SetWindowText(LPCTSTR lpszString);
  // Copies at most nMaxCount - 1 bytes and a terminating zero, never splitting a character;
  // returns the bytes copied.
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;

  int GetDlgCtrlID() const;
  // The dialog's control with that id — its bound wrapper, if any — or null.
  CWnd* GetDlgItem(int nID) const;

  // Class messages to controls (CB_, LB_, EM_), WM_SETICON and WM_COMMAND to the dialog.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Sends WM_SETICON; returns the icon it replaces.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);

  // The dialog's window only: WM_TIMER every nElapse ms (10 at least) from now until KillTimer,
  // or lpfnTimer called in its place. Setting a running id restarts it. Returns nIDEvent, 0 on
  // any other window.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // Modal: this window's dialog takes no input until the box closes, but its timers keep firing.
  // A null caption shows "Error". Details, unless null or empty, are the reason behind the text,
  // shown on request; the text, caption and buttons stay as they are. Returns the button chosen.
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK, LPCTSTR lpszDetails = nullptr);

  // Sees the dialog's keyboard messages (WM_KEYDOWN, WM_CHAR) before their window does; TRUE
  // swallows the message.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // Which control classes DDX_Control may bind this wrapper to.
  virtual bool wraps(ostrel::afx::ControlKind kind) const;

 protected:
  static const ostrel::afx::MessageMap* GetThisMessageMap();
  virtual const ostrel::afx::MessageMap* GetMessageMap() const;
  // Routes a message through the message maps; FALSE when no entry takes it.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam);

  // The default handling of WM_TIMER and WM_DESTROY, for handlers that pass the message on.
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();

 private:
  friend class ostrel::afx::DialogWindow;
};

// The control id of a window (MSG::hwnd, m_hWnd); 0 for none.
int GetDlgCtrlID(HWND hWnd);
