/*
 * Gives each test a virtualcan bus of its own on a loopback TCP port that is free now, and starts
 * ostrel-sim on it. start appends the bus as the last argument, waits for the "devices" line, then
 * binds slot 0 through OSTREL_SLOT0; the destructor clears that variable.
 */
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"

#include <chrono>
#include <cstdlib>

#include "can/qt/tests/LoopbackPort.h"

namespace ostrel::library::test {

namespace {

using namespace std::chrono_literals;

// Another process in real time: this only guards against a hang.
constexpr auto kGuard = 3s;

}  // namespace

std::string freeVirtualCanBus() {
  const std::uint16_t tcpPort = can::test::freeLoopbackPort();
  // A zero port means none is free, and the empty string makes callers fail rather than share a
  // bus.
  if (tcpPort == 0) return {};
  return "virtualcan:tcp://127.0.0.1:" + std::to_string(tcpPort) + "/can0";
}

SimOnFreeBus::~SimOnFreeBus() {
  // bus_ is set only by start, so a fixture that never started leaves OSTREL_SLOT0 alone.
  if (!bus_.empty()) unsetenv("OSTREL_SLOT0");
}

::testing::AssertionResult SimOnFreeBus::start(const std::vector<std::string>& arguments) {
  bus_ = freeVirtualCanBus();
  if (bus_.empty()) return ::testing::AssertionFailure() << "no free loopback port for the bus";
  std::vector<std::string> words = arguments;
  words.push_back(bus_);
  sim_.emplace(words);
  // Slot 0 is bound only after ostrel-sim serves, so the simulator opens the bus first and hosts
  // it.
  if (!sim_->waitForOutput("ostrel-sim: devices", kGuard))
    return ::testing::AssertionFailure() << "ostrel-sim did not serve on " << bus_ << "; it said:\n" << sim_->output();
  if (setenv("OSTREL_SLOT0", bus_.c_str(), 1) != 0) return ::testing::AssertionFailure() << "cannot set OSTREL_SLOT0";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SimOnFreeBus::says(std::string_view text) {
  // Without a started process there is no output to wait for, so this fails.
  if (sim_ && sim_->waitForOutput(text, kGuard)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "ostrel-sim did not say \"" << text << "\"; it said:\n" << output();
}

}  // namespace ostrel::library::test
