#pragma once
// The six programs as the console tests drive them: how to make each dialog, and its console's
// buttons and node controls by id, with a fixture that opens it on the headless driver against
// the recording library.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/ConsoleState.h"
#include "console/testing/RecordingLibrary.h"
#include "platform/afx/testing/Driver.h"

namespace ostrel::console::tests {

struct ProgramCase {
  std::string name;
  std::function<std::unique_ptr<CDialog>()> make;
  int shutdown;
  int addNode;                    // 0: none
  int removeNode;                 // 0: none
  int loadEds;                    // 0: none
  std::vector<int> nodeControls;  // without Remove Node
  std::string port;               // uart_Open's configuration
  std::string openFailure;        // empty: not reported
};

const std::vector<ProgramCase>& programs();
const ProgramCase& program(const std::string& name);
std::string programName(const ::testing::TestParamInfo<ProgramCase>& info);
void PrintTo(const ProgramCase& program, std::ostream* out);

// The console's controls that are enabled, and those hidden, by name — "slot rate node init
// shutdown add load remove", and "controls" for the node controls, which must all agree.
struct ConsoleView {
  std::string enabled;
  std::string hidden;
};
bool operator==(const ConsoleView& left, const ConsoleView& right);
void PrintTo(const ConsoleView& view, std::ostream* out);

class ProgramFixture {
 public:
  explicit ProgramFixture(const ProgramCase& program);
  ~ProgramFixture();

  void open();
  ConsoleView view() const;
  // The texts of the error boxes shown so far.
  std::vector<std::string> boxes() const;
  bool timerRunning() const;
  // The calls of the library and SDK, in order, without the programs' own steps that follow the
  // console's (Eavesdrop's listen mode, PDO declarations and monitor; IoResponder's installs;
  // Metronome's SYNC COB-ID and table).
  std::vector<std::string> calls() const;

  const ProgramCase& program;
  testing::RecordingLibrary library;
  afx::testing::Driver driver;
  std::unique_ptr<CDialog> dialog;
};

}  // namespace ostrel::console::tests
