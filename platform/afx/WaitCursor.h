#pragma once
// The wait cursor, as MFC programs show it while a handler works and takes no input:
//
//   void CMyDlg::OnReadSdo() {
//     CWaitCursor wait;  // the wait cursor over every window until the scope ends
//     ...
//   }
//
// Scopes nest: the cursor shows while any is open. A message box or file dialog opened meanwhile
// (OwnedModal) shows the normal cursor, and the wait cursor returns when it closes. The window
// system is told only when the cursor changes. User-interface thread only.

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

namespace ostrel::afx {

// Sets the open wait-cursor scopes aside for its lifetime: the normal cursor, then the wait cursor
// again if it showed before. Scopes opened meanwhile (a timer's handler) show it as usual.
class WaitCursorAside {
 public:
  WaitCursorAside();
  ~WaitCursorAside();
  WaitCursorAside(const WaitCursorAside&) = delete;
  WaitCursorAside& operator=(const WaitCursorAside&) = delete;

 private:
  int setAside_;
};

}  // namespace ostrel::afx
