// The programs' main: the Qt realisation of the dialog framework, then the application object's
// InitInstance, which runs the program's dialog until it closes. The programs take no arguments;
// Qt's own (-platform and the like) are still understood.
//
// OSTREL_QUIT_WHEN_SHOWN=1 makes a program print "shown" as soon as its dialog is on screen and
// close it again: the start-up benchmark measures that.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/afx/WinApp.h"
#include "platform/afx/qt/QtWindowSystem.h"

namespace {

class QuitWhenShown final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
      std::puts("shown");
      std::fflush(stdout);
      QTimer::singleShot(0, dialog, &QDialog::close);
      QApplication::instance()->removeEventFilter(this);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QuitWhenShown probe;
  const char* quit = std::getenv("OSTREL_QUIT_WHEN_SHOWN");
  if (quit && std::strcmp(quit, "1") == 0) application.installEventFilter(&probe);
  ostrel::afx::qt::QtWindowSystem windowSystem;
  return AfxWinMain();
}
