#pragma once
// ostrel-sim on a virtualcan bus of its own (a loopback port nobody uses), with slot 0 of this
// process bound to that bus through OSTREL_SLOT0 while the fixture lives. ostrel-sim opens the bus
// first and so hosts its server; the slot joins as a client. Declared before anything that uses
// the slot, it outlives it, so the host never goes while the slot is on the bus.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ostrel/tests/twoprocess/support/SimProcess.h"

namespace ostrel::library::test {

// "virtualcan:tcp://127.0.0.1:<free port>/can0", a bus no other test shares; empty when no port
// is free.
std::string freeVirtualCanBus();

class SimOnFreeBus {
 public:
  SimOnFreeBus() = default;
  ~SimOnFreeBus();
  SimOnFreeBus(const SimOnFreeBus&) = delete;
  SimOnFreeBus& operator=(const SimOnFreeBus&) = delete;

  // Starts ostrel-sim with `arguments` before the bus, and binds slot 0 once its devices serve
  // (the "ostrel-sim: devices" line).
  ::testing::AssertionResult start(const std::vector<std::string>& arguments);

  // ostrel-sim printed `text` (one of its devices' events, say), within a guard: what proves that
  // the slot reached the other process and not a simulated network of its own.
  ::testing::AssertionResult says(std::string_view text);

  const std::string& bus() const { return bus_; }
  // What ostrel-sim printed so far, for failure messages.
  std::string output() const { return sim_ ? sim_->output() : std::string(); }

 private:
  std::string bus_;
  std::optional<SimProcess> sim_;
};

}  // namespace ostrel::library::test
