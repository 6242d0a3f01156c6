// The programs' main: the Qt realisation of the dialog framework, then the application object's
// InitInstance, which runs the program's dialog until it closes. The programs take --slot
// N=BINDING (SlotOptions.h), handed to the library before any Initial Master; Qt's own options
// (-platform and the like) are still understood. --help, --version and a missing display are
// answered before Qt starts (ProgramStart.h).
//
// OSTREL_QUIT_WHEN_SHOWN=1 makes a program report its dialog as soon as it is on screen and close
// it again (ShownProbe.h): the start-up benchmark and the opening check use that.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/ProgramStart.h"
#include "console/SlotOptions.h"
#include "console/qt/ShownProbe.h"
#include "ostrel/Ostrel.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/QtWindowSystem.h"

namespace {

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

int stop(const ostrel::console::StartDecision& decision) {
  using ostrel::console::StartAction;
  const bool asked = decision.action == StartAction::Help || decision.action == StartAction::Version;
  std::fputs(decision.text.c_str(), asked ? stdout : stderr);
  return decision.exitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string called = argc > 0 ? argv[0] : "ostrel";
  const ostrel::console::ProgramIdentity program{.name = called.substr(called.rfind('/') + 1),
                                                 .version = OSTREL_VERSION};
  const ostrel::console::StartDecision decision =
      ostrel::console::decideStart(program, std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                                   {.qpaPlatform = environmentVariable("QT_QPA_PLATFORM"),
                                    .display = environmentVariable("DISPLAY"),
                                    .waylandDisplay = environmentVariable("WAYLAND_DISPLAY")});
  if (decision.action != ostrel::console::StartAction::Run) return stop(decision);

  QApplication application(argc, argv);
  std::vector<std::string> arguments;
  for (const QString& argument : application.arguments().mid(1)) arguments.push_back(argument.toStdString());
  const ostrel::console::SlotOptions options = ostrel::console::parseSlotOptions(arguments);
  if (!options.error.empty()) return stop(ostrel::console::refuseArguments(program, options.error));
  for (const ostrel::console::SlotOption& option : options.bindings)
    Ostrel_SlotBind(option.slot, option.binding.c_str());
  ostrel::console::qt::ShownProbe probe;
  const char* quit = std::getenv("OSTREL_QUIT_WHEN_SHOWN");
  if (quit && std::strcmp(quit, "1") == 0) application.installEventFilter(&probe);
  ostrel::afx::qt::QtWindowSystem windowSystem;
  return AfxWinMain();
}
