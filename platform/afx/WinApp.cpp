/*
 * Keeps the application object in a file-level pointer set by its constructor, and hands out one
 * static placeholder as the instance handle.
 */
#include "platform/afx/WinApp.h"

namespace ostrel::afx {
struct ModuleInstance {};
}  // namespace ostrel::afx

namespace {
CWinApp* application = nullptr;
}  // namespace

CWinApp::CWinApp() { application = this; }

CWinApp::~CWinApp() {
  // A newer object stays registered when an older one is destroyed.
  if (application == this) application = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) { registryKey_ = lpszRegistryKey; }

CWinApp* AfxGetApp() { return application; }

HINSTANCE AfxGetInstanceHandle() {
  static ostrel::afx::ModuleInstance program;
  return &program;
}

int AfxWinMain() {
  if (!application) return 1;
  application->InitInstance();
  return 0;
}
