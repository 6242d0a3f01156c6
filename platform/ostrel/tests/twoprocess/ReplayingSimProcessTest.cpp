// ostrel-sim --replay in another process plays a recorded trace onto a virtualcan bus, and the
// library on that bus monitors the recorded node as it would the live one. Real time across Qt's
// TCP relay: waits are polls bounded by a guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"
#include "platform/ostrel/tests/twoprocess/support/SimProcess.h"

namespace ostrel::library::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kSlot = 0, kMode = 1, kNode = 1, kPassive = 2, kOperational = 5;
constexpr std::uint16_t kOk = toCode(ResultCode::Ok);
constexpr std::uint16_t kTpdo1 = 0x180 + kNode;
// Another process in real time: this only guards against a hang.
constexpr auto kGuard = 3s;

// Node 1 for ten seconds: a heartbeat (Operational) and TPDO 1 every 50 ms, the PDO counting up.
std::string recordedNode() {
  std::string trace;
  for (int k = 0; k < 200; ++k) {
    const int micros = 100'000'000 + k * 50'000;
    char lines[96];
    std::snprintf(lines, sizeof lines, "(%d.%06d) slot0 701#05\n(%d.%06d) slot0 181#%02X00\n", micros / 1'000'000,
                  micros % 1'000'000, micros / 1'000'000, micros % 1'000'000, k);
    trace += lines;
  }
  return trace;
}

// The digital inputs byte of TPDO 1 once fresh data came, or nullopt within the guard.
std::optional<int> freshCount() {
  const auto deadline = std::chrono::steady_clock::now() + kGuard;
  while (std::chrono::steady_clock::now() < deadline) {
    std::uint8_t ready = 0, length = 0, data[OSTREL_PDO_MAX]{};
    if (Ostrel_PdoRead(kSlot, kTpdo1, &ready, &length, data, kMode) == kOk && ready == 1 && length == 2 && data[1] == 0)
      return data[0];
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

TEST(ReplayingSimProcess, TheLibraryMonitorsTheNodeOstrelSimPlays) {
  const std::filesystem::path trace =
      std::filesystem::temp_directory_path() / ("ostrel-replaying-sim-" + std::to_string(::getpid()) + ".log");
  std::ofstream(trace) << recordedNode();
  const std::string bus = freeVirtualCanBus();
  ASSERT_FALSE(bus.empty());
  {
    SimProcess sim({"--replay", trace.string(), bus});
    ASSERT_TRUE(sim.waitForOutput("ostrel-sim: playing", kGuard)) << sim.output();
    ASSERT_EQ(setenv("OSTREL_SLOT0", bus.c_str(), 1), 0);
    const std::int32_t port = uart_Open("");
    ASSERT_EQ(Ostrel_MasterInit(kSlot, port, 0, 3, kMode), kOk);
    ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
    ASSERT_EQ(Ostrel_NodeAdd(kSlot, kNode, kPassive, 1, 200, kMode), kOk);
    const std::uint32_t inputs[]{0x60000108, 0x60000208};
    ASSERT_EQ(Ostrel_PdoInstall(kSlot, kNode, kTpdo1, 1, 1, 255, 0, 2, inputs, kMode), kOk);

    const auto first = freshCount();
    const auto later = freshCount();
    ASSERT_TRUE(first && later) << sim.output();
    EXPECT_GT(*later, *first);  // the recording moves on
    std::uint8_t state = 0;
    EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kNode, &state, kMode), kOk);
    EXPECT_EQ(state, kOperational);
    EXPECT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
    uart_Close(port);
    unsetenv("OSTREL_SLOT0");
  }
  std::filesystem::remove(trace);
}

}  // namespace
}  // namespace ostrel::library::test
