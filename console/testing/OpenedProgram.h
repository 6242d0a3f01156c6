#pragma once
// A program's dialog opened on the headless driver with a fresh console state, for the programs'
// own tests: against the recording library (RecordingLibrary.h) or the real one.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "console/ConsoleSettings.h"
#include "console/ConsoleState.h"
#include "ostrel/PlovanSDK.h"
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
  // As a person starts it on a bus shared with other processes: the bit rate picked, Initial
  // Master, the node picked, Add Node. Fails with the first message box's text: none may come.
  ::testing::AssertionResult startOnBus(int bitRateIndex, int node, int addNodeButton) {
    driver.pick(kBaudRateSelector, bitRateIndex);
    driver.click(kInitialMasterButton);
    driver.pick(kNodeSelector, node - 1);
    driver.click(addNodeButton);
    if (driver.messageBoxes().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << driver.messageBoxes()[0].text;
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

// Ends a program's run as its process would: the window closed (its master shut down), its port
// gone, before the next program starts on the same slot.
template <typename Dialog>
void endRun(std::optional<OpenedProgram<Dialog>>& program) {
  program.reset();
  uart_Close(console().port);
}

}  // namespace ostrel::console::testing
