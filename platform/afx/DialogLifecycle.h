#pragma once
// Opening and closing a dialog's window, the two halves of DoModal around its modal loop. The
// headless driver calls them itself for a dialog a test opens.

class CDialog;

namespace ostrel::afx {

// Creates the window and its controls from the dialog's registered template, the realisation's
// view of it, and runs OnInitDialog. False, with nothing created, when the template is not
// registered or the window is open already.
bool openDialogWindow(CDialog& dialog);

enum class Teardown {
  Destroy,  // WM_DESTROY first, so OnDestroy runs: the end of a dialog that ran
  Quiet,    // nothing runs: a dialog object going away with its window still open
};

// Destroys the window: the view, the controls, the timers; wrappers are left with no window.
void closeDialogWindow(CDialog& dialog, Teardown teardown);

}  // namespace ostrel::afx
