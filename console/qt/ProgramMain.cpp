// The programs' main: the Qt realisation of the dialog framework, then the application object's
// InitInstance, which runs the program's dialog until it closes. The programs take no arguments;
// Qt's own (-platform and the like) are still understood.
//
// OSTREL_QUIT_WHEN_SHOWN=1 makes a program report its dialog as soon as it is on screen and close
// it again (ShownProbe.h): the start-up benchmark and the opening check use that.
#include <QApplication>
#include <cstdlib>
#include <cstring>

#include "console/qt/ShownProbe.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/QtWindowSystem.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ostrel::console::qt::ShownProbe probe;
  const char* quit = std::getenv("OSTREL_QUIT_WHEN_SHOWN");
  if (quit && std::strcmp(quit, "1") == 0) application.installEventFilter(&probe);
  ostrel::afx::qt::QtWindowSystem windowSystem;
  return AfxWinMain();
}
