// What a program does with its command line before Qt starts: --help, --version, a wrong --slot,
// no display, or on to Qt.
#include <gtest/gtest.h>

#include "console/ProgramStart.h"

namespace ostrel::console {

void PrintTo(StartAction action, std::ostream* out) {
  constexpr const char* kNames[] = {"Run", "Help", "Version", "UsageError", "NoDisplay"};
  *out << kNames[static_cast<int>(action)];
}

namespace {

const ProgramIdentity kProgram{.name = "dictfetch", .version = "4.2"};

TEST(ProgramStartTest, TheArgumentsAndTheEnvironmentDecideWhetherQtStarts) {
  const DisplayEnvironment none{};
  const DisplayEnvironment x11{.qpaPlatform = {}, .display = ":0", .waylandDisplay = {}};
  const auto platform = [](const char* name) {
    return DisplayEnvironment{.qpaPlatform = name, .display = {}, .waylandDisplay = {}};
  };
  struct Case {
    std::vector<std::string> arguments;
    DisplayEnvironment environment;
    StartAction action;
  };
  const Case cases[] = {
      // Answered wherever they stand, display or not.
      {{"--help"}, none, StartAction::Help},
      {{"-h"}, none, StartAction::Help},
      {{"--slot", "0=sim", "--help", "--version"}, x11, StartAction::Help},
      {{"--version"}, none, StartAction::Version},
      {{"--slot=9=sim", "--version"}, none, StartAction::Version},
      // A wrong --slot is ours to refuse, before the display is looked for.
      {{"--slot", "9=sim"}, none, StartAction::UsageError},
      {{"-platform", "offscreen", "--slot"}, none, StartAction::UsageError},
      // Anything else may be Qt's: Qt takes its own out, and what is left is refused after.
      {{"--slot", "0=replay:run.log", "-style", "fusion", "--verbose"}, x11, StartAction::Run},
      // xcb and wayland need DISPLAY or WAYLAND_DISPLAY; Qt's default is one of them.
      {{}, none, StartAction::NoDisplay},
      {{}, x11, StartAction::Run},
      {{}, {.qpaPlatform = {}, .display = {}, .waylandDisplay = "wayland-0"}, StartAction::Run},
      {{}, platform("xcb"), StartAction::NoDisplay},
      {{}, platform("wayland"), StartAction::NoDisplay},
      {{}, platform("wayland-egl;xcb"), StartAction::NoDisplay},
      {{}, platform("xcb:nograb"), StartAction::NoDisplay},
      // The platforms that draw without a display server.
      {{}, platform("offscreen"), StartAction::Run},
      {{}, platform("vnc:size=800x600"), StartAction::Run},
      {{}, platform("linuxfb"), StartAction::Run},
      {{}, platform("xcb;offscreen"), StartAction::Run},
      // -platform overrides QT_QPA_PLATFORM, the last one wins; -display names an X display.
      {{"-platform", "offscreen"}, none, StartAction::Run},
      {{"--platform", "vnc"}, none, StartAction::Run},
      {{"-platform", "xcb"}, platform("offscreen"), StartAction::NoDisplay},
      {{"-platform", "offscreen", "-platform", "xcb"}, none, StartAction::NoDisplay},
      {{"-display", ":1"}, none, StartAction::Run},
  };
  for (const Case& c : cases) {
    std::string arguments;
    for (const std::string& argument : c.arguments) arguments += argument + " ";
    EXPECT_EQ(decideStart(kProgram, c.arguments, c.environment).action, c.action)
        << arguments << "QT_QPA_PLATFORM=" << c.environment.qpaPlatform << " DISPLAY=" << c.environment.display;
  }
}

// What each answer says, where and with which exit status.
TEST(ProgramStartTest, EachAnswerSaysWhatAnOperatorNeedsAndEndsWithItsStatus) {
  const StartDecision help = decideStart(kProgram, {"--help"}, {});
  EXPECT_EQ(help.exitStatus(), 0);
  for (const char* named :
       {"usage: dictfetch [--slot N=BINDING]...", "dictfetch --help | --version", "--slot N=BINDING", "sim:untimed",
        "plugin:interface", "socketcan:can0", "virtualcan:tcp://127.0.0.1:40001/can0", "replay:FILE", "OSTREL_SLOTn",
        "$XDG_CONFIG_HOME/ostrel/slots.conf", "~/.config/ostrel/slots.conf", "/etc/ostrel/slots.conf", "--version",
        "-platform offscreen", "./ostrel run dictfetch --vnc"})
    EXPECT_NE(help.text.find(named), std::string::npos) << named;
  EXPECT_EQ(help.text.find("PROGRAM"), std::string::npos);

  const StartDecision version = decideStart(kProgram, {"--version"}, {});
  EXPECT_EQ(version.exitStatus(), 0);
  EXPECT_EQ(version.text, "dictfetch (Ostrel Console) 4.2\n");

  const StartDecision noDisplay = decideStart(kProgram, {}, {});
  EXPECT_EQ(noDisplay.exitStatus(), 1);
  EXPECT_EQ(noDisplay.text.find('\n'), noDisplay.text.size() - 1) << "one line";
  for (const char* named : {"dictfetch: no display", "./ostrel run dictfetch --vnc", "QT_QPA_PLATFORM=offscreen"})
    EXPECT_NE(noDisplay.text.find(named), std::string::npos) << named;

  const StartDecision wrong = decideStart(kProgram, {"--slot", "9=sim"}, {});
  EXPECT_EQ(wrong.exitStatus(), 2);
  EXPECT_EQ(wrong.text.substr(0, wrong.text.find('\n')), "dictfetch: --slot 9=sim: not N=BINDING with N 0 to 7");
  EXPECT_NE(wrong.text.find("usage: dictfetch [--slot N=BINDING]..."), std::string::npos);
  // The same words for an argument found wrong once Qt has taken its own options out.
  const StartDecision unknown = refuseArguments(kProgram, "unknown argument --verbose");
  EXPECT_EQ(unknown.exitStatus(), 2);
  EXPECT_TRUE(unknown.text.starts_with("dictfetch: unknown argument --verbose\nusage: dictfetch")) << unknown.text;
}

}  // namespace
}  // namespace ostrel::console
