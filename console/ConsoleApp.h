#pragma once
// The application object every program has: InitInstance runs the program's dialog modally and
// returns FALSE, so the program ends when the dialog has closed.

#include "platform/afx/Afx.h"

namespace ostrel::console {

template <typename Dialog>
class ConsoleApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    // The programs store no settings; the key is set as every program of this family sets it.
    SetRegistryKey("Local AppWizard-Generated Applications");
    Dialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
  }
};

}  // namespace ostrel::console
