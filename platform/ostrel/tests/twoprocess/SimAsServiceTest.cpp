// ostrel-sim as a background service: a --replay ends with its trace (or starts it again with
// --loop) and never claims devices it does not run; OSTREL_TRACE records its bus as it records a
// program's slot. Real time across processes: waits are polls bounded by a guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"
#include "platform/ostrel/tests/twoprocess/support/SimProcess.h"

namespace ostrel::library::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kGuard = 5s;

std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("ostrel-sim-service-" + std::to_string(::getpid()) + "-" + name);
}

// Node 1's boot-up and two heartbeats, 50 ms apart.
std::filesystem::path shortTrace() {
  const std::filesystem::path path = scratch("replay.log");
  std::ofstream(path) << "(1.000000) slot0 701#00\n(1.050000) slot0 701#7F\n(1.100000) slot0 701#7F\n";
  return path;
}

TEST(SimAsService, AReplayEndsWithItsTraceOrLoopsWithLoop) {
  const std::filesystem::path trace = shortTrace();
  const std::string bus = freeVirtualCanBus();
  ASSERT_FALSE(bus.empty());
  {
    SimProcess once({"--replay", trace.string(), bus});
    ASSERT_TRUE(once.waitForOutput("ostrel-sim: the trace is over", kGuard)) << once.output();
    EXPECT_TRUE(once.waitForOutput("ostrel-sim: stopping", kGuard)) << once.output();
    EXPECT_EQ(once.output().find("devices 0"), std::string::npos) << once.output();
  }
  {
    SimProcess looping({"--replay", trace.string(), "--loop", bus});
    ASSERT_TRUE(looping.waitForOutput("playing " + trace.string() + " again", kGuard)) << looping.output();
    EXPECT_EQ(looping.output().find("the trace is over"), std::string::npos) << looping.output();
  }
  std::filesystem::remove(trace);
}

TEST(SimAsService, RecordsItsBusToTheTraceOstrelTraceNames) {
  const std::filesystem::path recorded = scratch("recorded.log");
  ASSERT_EQ(setenv("OSTREL_TRACE", recorded.c_str(), 1), 0);
  {
    SimProcess sim({"--nodes", "1"});
    unsetenv("OSTREL_TRACE");
    ASSERT_TRUE(sim.waitForOutput("devices 1", kGuard)) << sim.output();
    // Node 1's boot-up, then its heartbeat (pre-operational: no master starts it).
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    std::string text;
    while (text.find("slot0 701#7F") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      std::ostringstream read;
      read << std::ifstream(recorded).rdbuf();
      text = read.str();
    }
    EXPECT_NE(text.find("slot0 701#00"), std::string::npos) << text;
    EXPECT_NE(text.find("slot0 701#7F"), std::string::npos) << text;
  }
  std::filesystem::remove(recorded);
}

}  // namespace
}  // namespace ostrel::library::test
