/*
 * Decides from the arguments and the display variables whether a program runs, prints its help or
 * version, or stops with a usage error or a no-display message. decideStart checks for --help, -h
 * and --version first, anywhere among the arguments. It then checks the --slot options while
 * letting Qt's options through, and finally checks whether Qt would need a display server it
 * cannot find. refuseArguments builds the usage error text, which is also used after Qt has
 * removed its own options. exitStatus maps each action to 0, 1 or 2.
 */
#include "console/ProgramStart.h"

#include <string_view>

#include "console/SlotOptions.h"

namespace ostrel::console {

namespace {

// Within 80 columns for every program's name.
constexpr std::string_view kHelp =
    R"(Opens the dialog of PROGRAM, a CANopen operator program of Ostrel Console.

  --slot N=BINDING  binds slot N (0 to 7) to a bus for Initial Master; once for
                    each slot (--slot=N=BINDING is the same). BINDING is one of
                      sim                the simulated network, bit-timed
                      sim:untimed        the same network without bit timing
                      plugin:interface   a Qt CAN device: socketcan:can0,
                                         virtualcan:tcp://127.0.0.1:40001/can0
                      replay:FILE[,speed=X]
                                         a bus playing the trace FILE (candump
                                         log or pcapng), or X times as fast
  --help            this text
  --version         the program's version

A slot that --slot does not bind takes its binding from OSTREL_SLOTn, else from
$XDG_CONFIG_HOME/ostrel/slots.conf (~/.config/ostrel/slots.conf when
XDG_CONFIG_HOME is unset), else from /etc/ostrel/slots.conf, else it is sim.

Qt's own options, such as -platform offscreen, are understood as well. Without a
display, QT_QPA_PLATFORM=offscreen runs the dialog unseen, and in the source
tree ./ostrel run PROGRAM --vnc serves it by VNC.
More in ostrel-console(7).
)";

// The second line is indented by seven blanks, the length of "usage: ", so both forms line up
// under the program name.
std::string synopsis(const std::string& program) {
  return "usage: " + program + " [--slot N=BINDING]... [Qt options]\n       " + program + " --help | --version\n";
}

std::string help(const std::string& program) {
  std::string text(kHelp);
  // Each 7-letter PROGRAM is replaced by the name, and the synopsis and a blank line are put
  // before the text.
  for (std::size_t at = text.find("PROGRAM"); at != std::string::npos; at = text.find("PROGRAM", at))
    text.replace(at, 7, program);
  return synopsis(program) + "\n" + text;
}

bool isOption(const std::string& argument, std::string_view name) {
  // Qt takes its options with one dash or two.
  return argument == "-" + std::string(name) || argument == "--" + std::string(name);
}

// The value of the last of Qt's options `name` (Qt lets a later one override an earlier one).
std::string lastValueOf(const std::vector<std::string>& arguments, std::string_view name) {
  // An option's value is the argument after it, and i skips over that value. An option given as
  // the last argument has no value and is ignored, and the form name=value is not recognised. For
  // example, "-platform xcb --platform offscreen" gives offscreen.
  std::string value;
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
    if (isOption(arguments[i], name)) value = arguments[++i];
  return value;
}

// Qt's xcb and wayland platforms need a display server; the others (offscreen, vnc, linuxfb,
// eglfs, ...) draw without one. A platform is "name[:options]"; Qt tries a list "a;b" in turn,
// and an empty one means its default, xcb or wayland.
bool needsDisplayServer(std::string_view platforms) {
  // For example, with "offscreen;xcb" the offscreen entry needs no server, so false is returned at
  // once. "xcb;wayland" gives true, and so do "" and ";", since no entry says otherwise.
  while (!platforms.empty()) {
    const std::size_t end = platforms.find(';');
    const std::string_view platform = platforms.substr(0, end);
    platforms = end == std::string_view::npos ? std::string_view{} : platforms.substr(end + 1);
    if (platform.empty()) continue;
    // The name ends at the first colon, and wayland variants such as wayland-egl count through
    // their prefix.
    const std::string_view name = platform.substr(0, platform.find(':'));
    if (name != "xcb" && !name.starts_with("wayland")) return false;
  }
  return true;
}

bool hasNoDisplay(const std::vector<std::string>& arguments, const DisplayEnvironment& environment) {
  std::string platforms = lastValueOf(arguments, "platform");
  // A -platform given on the command line wins over QT_QPA_PLATFORM.
  if (platforms.empty()) platforms = environment.qpaPlatform;
  // A -display argument counts like the DISPLAY variable does.
  const bool displayGiven =
      !environment.display.empty() || !environment.waylandDisplay.empty() || !lastValueOf(arguments, "display").empty();
  return needsDisplayServer(platforms) && !displayGiven;
}

}  // namespace

int StartDecision::exitStatus() const {
  switch (action) {
    case StartAction::Help:
    case StartAction::Version:
    case StartAction::Run: return 0;
    case StartAction::NoDisplay: return 1;
    case StartAction::UsageError: return 2;
  }
  // Reached only when action holds a value outside the enum.
  return 2;
}

StartDecision decideStart(const ProgramIdentity& program, const std::vector<std::string>& arguments,
                          const DisplayEnvironment& environment) {
  for (const std::string& argument : arguments) {
    // Help and version are answered before any other check, so --help next to a wrong --slot still
    // prints the help.
    if (argument == "--help" || argument == "-h") return {StartAction::Help, help(program.name)};
    if (argument == "--version")
      return {StartAction::Version, program.name + " (Ostrel Console) " + program.version + "\n"};
  }
  // With Passed, arguments other than --slot may still be Qt's options here, so only a malformed
  // --slot is refused.
  const SlotOptions options = parseSlotOptions(arguments, OtherArguments::Passed);
  if (!options.error.empty()) return refuseArguments(program, options.error);
  if (hasNoDisplay(arguments, environment))
    return {StartAction::NoDisplay,
            program.name + ": no display (DISPLAY and WAYLAND_DISPLAY are unset): in the source tree, ./ostrel run " +
                program.name + " --vnc serves the dialog by VNC; QT_QPA_PLATFORM=offscreen runs it unseen\n"};
  // The default decision is Run, with no text.
  return {};
}

StartDecision refuseArguments(const ProgramIdentity& program, const std::string& why) {
  return {StartAction::UsageError,
          program.name + ": " + why + "\n" + synopsis(program.name) + "(" + program.name + " --help says more)\n"};
}

}  // namespace ostrel::console
