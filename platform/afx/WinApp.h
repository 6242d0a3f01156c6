#pragma once
// CWinApp: the program's application object, one global instance of a class derived from it.
//
// main installs a realisation and calls AfxWinMain, which runs the application object's
// InitInstance. Every program runs its dialog modally inside InitInstance, so nothing remains
// to run after it.

#include "platform/afx/CString.h"
#include "platform/afx/Wnd.h"

class CWinApp {
 public:
  // Becomes the process's application object (AfxGetApp) until it is destroyed.
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();

  // The programs store no settings: the key is kept and nothing is written anywhere.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  const CString& registryKey() const { return registryKey_; }

  CWnd* m_pMainWnd = nullptr;

 private:
  CString registryKey_;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// Runs the application object's InitInstance. Returns the exit code: 0, or 1 with no application
// object.
int AfxWinMain();
