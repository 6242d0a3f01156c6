#pragma once
// A program's dialog opened on the headless driver with a fresh console state, for the programs'
// own tests: against the recording library (RecordingLibrary.h) or the real one.

#include <memory>

#include "console/ConsoleSettings.h"
#include "console/ConsoleState.h"
#include "platform/afx/testing/Driver.h"

namespace ostrel::console::testing {

template <typename Dialog>
class OpenedProgram {
 public:
  OpenedProgram() {
    console() = {};
    driver.open(*dialog);
  }
  ~OpenedProgram() {
    if (driver.isOpen()) driver.close();
  }

  // Initial Master, then Add Node (the console's own buttons by id).
  void startWithNode(int addNodeButton) {
    driver.click(kInitialMasterButton);
    driver.click(addNodeButton);
  }
  // Replaces the edit's whole text as a user does: select all, then type.
  void retype(int id, std::string_view text) {
    driver.select(id, {0, 100});
    driver.type(id, "\b");
    driver.type(id, text);
  }

  afx::testing::Driver driver;
  std::unique_ptr<Dialog> dialog = std::make_unique<Dialog>();
};

}  // namespace ostrel::console::testing
