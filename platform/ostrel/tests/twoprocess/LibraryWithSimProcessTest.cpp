// The library in this process and ostrel-sim in another, on a virtualcan bus: every exchange
// crosses Qt's TCP relay between the processes in real time, so waits are polls bounded by a guard.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/tests/PdoReading.h"
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"

namespace ostrel::library::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kSlot = 0, kMode = 1, kNode = 1, kActive = 1, kRate125k = 3, kOperational = 5;
constexpr std::uint16_t kOk = toCode(ResultCode::Ok);
constexpr std::uint16_t kAborted = toCode(ResultCode::SdoAborted);
constexpr std::uint16_t kSyncCobId = 0x80, kTpdo1 = 0x180 + kNode, kTpdo2 = 0x280 + kNode;
// Another process in real time: this only guards against a hang.
constexpr auto kGuard = 3s;

using Bytes = std::vector<std::uint8_t>;

// Polls `done` until it holds; false once `guard` has passed.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds guard = kGuard) {
  const auto deadline = Clock::now() + guard;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Data on cobId that arrived since it was last read; nullopt when none came within `guard`.
std::optional<Bytes> freshPdo(std::uint16_t cobId, std::chrono::milliseconds guard) {
  PdoReading sample;
  if (!eventually([&] { return (sample = readPdo(kSlot, cobId, kMode)).result == kOk && sample.ready == 1; }, guard))
    return std::nullopt;
  return sample.data;
}

struct SyncTable {
  std::array<std::uint16_t, OSTREL_SYNC_TABLE> cobIds{};
  std::array<std::uint16_t, OSTREL_SYNC_TABLE> periods_ms{};
  std::array<std::uint32_t, OSTREL_SYNC_TABLE> remaining{};
};

SyncTable syncTable() {
  SyncTable table;
  EXPECT_EQ(Ostrel_SyncListGet(kSlot, table.cobIds.data(), table.periods_ms.data(), table.remaining.data(), kMode),
            kOk);
  return table;
}

// Node 1 of ostrel-sim, added and Operational, through slot 0 bound to the simulator's bus.
class LibraryWithSimProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.start({"--nodes", "1"}));
    port_ = uart_Open("");
    ASSERT_GE(port_, 0);
    ASSERT_EQ(Ostrel_MasterInit(kSlot, port_, 0, kRate125k, kMode), kOk);
    started_ = true;
    ASSERT_EQ(Ostrel_NodeAdd(kSlot, kNode, kActive, 4, 200, kMode), kOk) << sim_.output();
    // The state comes with the node's next heartbeat (every 500 ms).
    std::uint8_t state = 0;
    ASSERT_TRUE(eventually([&] {
      return Ostrel_NodeStateGet(kSlot, kNode, &state, kMode) == kOk && state == kOperational;
    })) << "last state "
        << int{state};
    ASSERT_TRUE(sim_.says("node   1  now operational"));
  }

  void TearDown() override {
    if (started_) {
      EXPECT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
    }
    if (port_ >= 0) uart_Close(port_);
  }

  SimOnFreeBus sim_;  // stopped after TearDown, however the test ended
  std::int32_t port_ = -1;
  bool started_ = false;
};

TEST_F(LibraryWithSimProcess, SdoTransfersReachTheDeviceInTheOtherProcess) {
  struct Write {
    std::uint16_t index;
    std::uint8_t sub;
    Bytes data;
    std::uint16_t code;
    Bytes reply;
  };
  const Write writes[] = {
      {0x6200, 1, {0x01}, kOk, {}},                                   // digital output 1 on
      {0x1000, 0, {0, 0, 0, 0}, kAborted, {0x02, 0x00, 0x01, 0x06}},  // 0x06010002: read only
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(::testing::Message() << std::hex << "write " << w.index << " sub " << int{w.sub});
    std::uint16_t replyLength = 0;
    std::uint8_t reply[OSTREL_SDO_REPLY_MAX]{};
    EXPECT_EQ(Ostrel_SdoWrite(kSlot, kNode, w.index, w.sub, static_cast<std::uint8_t>(w.data.size()), w.data.data(),
                              &replyLength, reply, kMode),
              w.code);
    ASSERT_LE(replyLength, OSTREL_SDO_REPLY_MAX);
    EXPECT_EQ(Bytes(reply, reply + replyLength), w.reply);
  }

  struct Read {
    std::uint16_t index;
    std::uint8_t sub;
    std::uint16_t code;
    Bytes data;
  };
  constexpr std::string_view kName = "Ostrel IO 401 16DI 16DO 12AI 12AO";
  const Read reads[] = {
      {0x1000, 0, kOk, {0x91, 0x01, 0x0F, 0x00}},           // expedited
      {0x1008, 0, kOk, Bytes(kName.begin(), kName.end())},  // segmented: 33 bytes
      {0x6200, 1, kOk, {0x01}},                             // what the write above left
      {0x6000, 5, kAborted, {0x11, 0x00, 0x09, 0x06}},      // 0x06090011: no such sub-index
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(::testing::Message() << std::hex << "read " << r.index << " sub " << int{r.sub});
    std::uint32_t length = 0;
    std::uint8_t data[OSTREL_SDO_READ_MAX]{};
    EXPECT_EQ(Ostrel_SdoRead(kSlot, kNode, r.index, r.sub, &length, data, kMode), r.code);
    ASSERT_LE(length, OSTREL_SDO_READ_MAX);
    EXPECT_EQ(Bytes(data, data + length), r.data);
  }
}

TEST_F(LibraryWithSimProcess, PdosAndSyncCrossBetweenTheProcesses) {
  // TPDO1, the 16 digital inputs with one lit, sends on entering Operational and then whenever
  // the lit input moves on (every 1.5 s): after the first sample a new one follows.
  for (int sample = 1; sample <= 2; ++sample) {
    SCOPED_TRACE(sample);
    const auto inputs = freshPdo(kTpdo1, 3s);
    ASSERT_TRUE(inputs);
    ASSERT_EQ(inputs->size(), 2u);
    EXPECT_EQ(std::popcount(static_cast<unsigned>((*inputs)[0] | (*inputs)[1] << 8)), 1);
  }

  // TPDO2, analog inputs 1-4, is synchronous (type 1): nothing before the first SYNC.
  EXPECT_EQ(readPdo(kSlot, kTpdo2, kMode).result, toCode(ResultCode::NothingReceived));
  const auto syncStarted = Clock::now();
  ASSERT_EQ(Ostrel_SyncSend(kSlot, kSyncCobId, 10, 20, kMode), kOk);
  const SyncTable running = syncTable();
  EXPECT_EQ(running.cobIds, (decltype(running.cobIds){kSyncCobId}));
  EXPECT_EQ(running.periods_ms, (decltype(running.periods_ms){10}));
  EXPECT_GE(running.remaining[0], 1u);
  EXPECT_LE(running.remaining[0], 20u);

  const auto analog = freshPdo(kTpdo2, kGuard);
  ASSERT_TRUE(analog);
  ASSERT_EQ(analog->size(), 8u);
  // Sampled at one SYNC, little-endian: the sawtooth runs 0x0800 ahead per channel.
  for (std::size_t channel = 0; channel + 1 < 4; ++channel) {
    const auto value = [&](std::size_t c) { return (*analog)[2 * c] | (*analog)[2 * c + 1] << 8; };
    EXPECT_EQ((value(channel + 1) - value(channel)) & 0x7FFF, 0x0800) << "channel " << channel + 1;
  }

  // The 20th SYNC goes 19 periods after the first at the earliest; then the producer leaves.
  EXPECT_TRUE(eventually([] { return syncTable().cobIds == decltype(SyncTable::cobIds){}; }));
  EXPECT_GE(Clock::now() - syncStarted, 190ms);
}

}  // namespace
}  // namespace ostrel::library::test
