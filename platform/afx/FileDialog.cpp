/*
 * Turns the constructor's arguments into a FileDialogRequest, with null strings becoming empty
 * ones. DoModal hands that request to the window system's chooseFile and keeps only a chosen path.
 */
#include "platform/afx/FileDialog.h"

#include "platform/afx/DialogWindow.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/WindowSystem.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : request_{bOpenFileDialog != FALSE, lpszDefExt ? lpszDefExt : "", lpszFileName ? lpszFileName : "", dwFlags,
               ostrel::afx::parseFileFilter(lpszFilter ? lpszFilter : "")},
      parent_(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
  // Without a parent, the application's main window owns the box; the owner is null when there is
  // no application.
  const CWnd* owner = parent_ ? parent_ : (AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr);
  ostrel::afx::DialogWindow* ownerWindow = ostrel::afx::dialogOf(owner ? owner->m_hWnd : nullptr);
  // Held until DoModal returns, so the owning dialog takes no input while the chooser is open;
  // ownerWindow may be null.
  const ostrel::afx::OwnedModal modal(ownerWindow);
  const std::optional<std::string> path = ostrel::afx::windowSystem().chooseFile(ownerWindow, request_);
  // A cancel leaves any earlier path as it was.
  if (!path) return IDCANCEL;
  path_ = CString(*path);
  return IDOK;
}

CString CFileDialog::GetPathName() const { return path_; }
