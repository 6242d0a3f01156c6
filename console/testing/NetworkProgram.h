#pragma once
// A program's dialog on the headless driver with the real library on the simulated network in
// virtual time, for the programs' network tests: the bus and the dialog's timer move on together,
// and the program's master and port are gone when the test ends, whatever the program's OnDestroy
// left behind.

#include <chrono>
#include <memory>

#include "console/ConsoleSettings.h"
#include "console/ConsoleState.h"
#include "console/testing/OpenedProgram.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/Testing.h"

namespace ostrel::console::testing {

template <typename Dialog>
class NetworkProgram {
 public:
  NetworkProgram() {
    library::testing::useVirtualTime(true);
    opened_ = std::make_unique<OpenedProgram<Dialog>>();
  }
  ~NetworkProgram() {
    opened_.reset();
    // Either may be done already (a closed port, a master shut down): then it refuses, harmlessly.
    Ostrel_MasterShutdown(console().slot);
    uart_Close(console().port);
    library::testing::useVirtualTime(false);
  }
  NetworkProgram(const NetworkProgram&) = delete;
  NetworkProgram& operator=(const NetworkProgram&) = delete;

  // That many periods of the dialog timer on the bus and on the dialog's clock, side by side.
  void run(int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
      library::testing::advance(canopen::fromMillis(kDialogTimerPeriod_ms));
      driver().advance(std::chrono::milliseconds(kDialogTimerPeriod_ms));
    }
  }

  OpenedProgram<Dialog>& program() { return *opened_; }
  afx::testing::Driver& driver() { return opened_->driver; }

 private:
  std::unique_ptr<OpenedProgram<Dialog>> opened_;
};

}  // namespace ostrel::console::testing
