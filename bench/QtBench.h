#pragma once
// What the user-interface benchmarks share: one QApplication on the offscreen platform for the
// whole run, dialogs shown, and the process's resident memory.

#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <cstdio>
#include <cstdlib>

#include "platform/afx/Afx.h"
#include "platform/afx/qt/QtDialogView.h"

namespace ostrel::bench {

inline QApplication& qtApplication() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "ostrel_bench";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

// Shows a dialog opened with openDialogWindow, so that its widgets are drawn as they change.
inline void show(const CDialog& dialog) {
  if (const afx::DialogWindow* window = afx::dialogOf(dialog.m_hWnd))
    if (afx::qt::QtDialogView* view = afx::qt::QtDialogView::of(*window)) view->dialog().show();
}

inline double residentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

}  // namespace ostrel::bench
