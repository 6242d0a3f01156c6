// The programs' main: the Qt realisation of the dialog framework, then the application object's
// InitInstance, which runs the program's dialog until it closes. The programs take no arguments;
// Qt's own (-platform and the like) are still understood.
#include <QApplication>

#include "platform/afx/WinApp.h"
#include "platform/afx/qt/QtWindowSystem.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ostrel::afx::qt::QtWindowSystem windowSystem;
  return AfxWinMain();
}
