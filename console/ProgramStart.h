#pragma once
// What a program does with its command line before Qt starts: answer --help or --version, refuse
// a wrong --slot option, or say that there is no display, instead of letting Qt's platform plugin
// abort the process. Qt's own options (-platform, -display, -style, ...) are still among the
// arguments here; an argument that is neither ours nor Qt's is refused once Qt has taken its own
// out (parseSlotOptions).

#include <string>
#include <vector>

namespace ostrel::console {

struct ProgramIdentity {
  std::string name;  // as the program was called, without its folder
  std::string version;
};

// The environment variables that decide whether Qt finds a display; empty when unset.
struct DisplayEnvironment {
  std::string qpaPlatform;  // QT_QPA_PLATFORM
  std::string display;      // DISPLAY
  std::string waylandDisplay;
};

enum class StartAction { Run, Help, Version, UsageError, NoDisplay };

struct StartDecision {
  StartAction action = StartAction::Run;
  std::string text;        // what to print: on standard output for Help and Version, else on standard error
  int exitStatus() const;  // of a program that stops here
};

// The arguments after the program's name.
StartDecision decideStart(const ProgramIdentity& program, const std::vector<std::string>& arguments,
                          const DisplayEnvironment& environment);

// An argument the program does not take, and why.
StartDecision refuseArguments(const ProgramIdentity& program, const std::string& why);

}  // namespace ostrel::console
