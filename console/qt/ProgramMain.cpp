// The programs' main: the Qt realisation of the dialog framework, then the application object's
// InitInstance, which runs the program's dialog until it closes. The programs take --slot
// N=BINDING (SlotOptions.h), handed to the library before any Initial Master; Qt's own options
// (-platform and the like) are still understood.
//
// OSTREL_QUIT_WHEN_SHOWN=1 makes a program report its dialog as soon as it is on screen and close
// it again (ShownProbe.h): the start-up benchmark and the opening check use that.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/SlotOptions.h"
#include "console/qt/ShownProbe.h"
#include "ostrel/Ostrel.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/QtWindowSystem.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<std::string> arguments;
  for (const QString& argument : application.arguments().mid(1)) arguments.push_back(argument.toStdString());
  const ostrel::console::SlotOptions options = ostrel::console::parseSlotOptions(arguments);
  if (!options.error.empty()) {
    const std::string program = QFileInfo(application.arguments().value(0)).fileName().toStdString();
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n", program.c_str(), options.error.c_str(), program.c_str(),
                 ostrel::console::kSlotOptionsUsage);
    return 2;
  }
  for (const ostrel::console::SlotOption& option : options.bindings)
    Ostrel_SlotBind(option.slot, option.binding.c_str());
  ostrel::console::qt::ShownProbe probe;
  const char* quit = std::getenv("OSTREL_QUIT_WHEN_SHOWN");
  if (quit && std::strcmp(quit, "1") == 0) application.installEventFilter(&probe);
  ostrel::afx::qt::QtWindowSystem windowSystem;
  return AfxWinMain();
}
