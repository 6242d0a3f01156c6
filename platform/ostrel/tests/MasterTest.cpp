// The slot master against a device of ours on the virtual wire: adding nodes (probe, heartbeat
// or guarding, start), node state and loss, PDO data and remote requests, EMCY and SYNC, and
// listen mode. Frames are checked against the CiA 301 layouts written out here.
#include <gtest/gtest.h>

#include "canopen/NmtSlave.h"
#include "canopen/SdoServer.h"
#include "log/testing/CapturedMessages.h"
#include "platform/ostrel/Master.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::library {
namespace {

using namespace std::chrono_literals;
using canopen::Access;
using canopen::DataType;
using canopen::Micros;

constexpr std::uint8_t kNode = 3;

// A device whose 0x1017 write the test decides: it takes it (heartbeat follows), or refuses it.
struct Device {
  explicit Device(canopen::Engine& e, bool acceptsHeartbeatWrite = true) : engine(e) {
    od.addUnsigned(0x1000, 0, DataType::Unsigned32, Access::ReadOnly, 0x000F0191);
    od.addUnsigned(0x1017, 0, DataType::Unsigned16, Access::ReadWrite, 0);
    od.setWriteHook(0x1017, [this, acceptsHeartbeatWrite](std::uint8_t, std::span<const std::uint8_t> data) {
      if (!acceptsHeartbeatWrite) return canopen::SdoAbort::UnsupportedAccess;
      slave.setHeartbeatPeriod(static_cast<std::uint16_t>(data[0] | data[1] << 8));
      return canopen::SdoAbort::None;
    });
    slave.boot();
  }
  canopen::Engine& engine;
  canopen::ObjectDictionary od;
  canopen::NmtSlave slave{engine, kNode};
  canopen::SdoServer server{engine, od, canopen::SdoServerConfig::forNode(kNode)};
};

struct MasterFixture : ::testing::Test {
  runtime::LoopbackNetwork net;
  canopen::Engine& masterEngine = net.addEngine();
  canopen::Engine& deviceEngine = net.addEngine();
  Master master{masterEngine};

  ResultCode add(std::uint8_t node, NodeSetup setup) {
    std::optional<ResultCode> result;
    master.addNode(node, std::move(setup), [&](ResultCode r) { result = r; });
    for (int i = 0; i < 100 && !result; ++i) net.runFor(10ms);
    // Never answered: a code the library does not have, so no expected code matches it.
    return result.value_or(static_cast<ResultCode>(0xFFFF));
  }
  std::optional<std::uint8_t> state(std::uint8_t node) {
    std::uint8_t s = 0xEE;
    if (master.nodeState(node, s) != ResultCode::Ok) return std::nullopt;
    return s;
  }
};

TEST_F(MasterFixture, ActiveAddProbesConfiguresHeartbeatAndStartsTheNode) {
  Device device(deviceEngine);
  net.settle();
  net.takeWire();
  EXPECT_EQ(add(kNode, {.pdos = defaultTransmitPdos(kNode)}), ResultCode::Ok);
  // Device type read, heartbeat time read (0), heartbeat of 1000 ms asked for (2/3 of the
  // default 1.5 s supervision time), then NMT start.
  // clang-format off
  const std::vector<std::string> expected{
      "603#4000100000000000", "583#4300100091010F00",  //
      "603#4017100000000000", "583#4B17100000000000",  //
      "603#2B171000E8030000", "583#6017100000000000",  //
      "000#0103"};
  // clang-format on
  const auto wire = net.takeWire();
  ASSERT_GE(wire.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 7), expected);
  net.runFor(1s);
  EXPECT_EQ(state(kNode), 0x05);
  EXPECT_EQ(master.pdoStore().cobIds(kNode, PdoDirection::Transmit),
            (std::vector<std::uint16_t>{0x183, 0x283, 0x383, 0x483}));

  device.slave.setHeartbeatPeriod(0);  // silent for longer than the consumer time
  net.runFor(2s);
  std::uint8_t s = 0;
  EXPECT_EQ(master.nodeState(kNode, s), ResultCode::NodeLost);
}

TEST_F(MasterFixture, ANodeThatProducesHeartbeatsIsConsumedAtOneAndAHalfPeriods) {
  Device device(deviceEngine);
  device.od.setUnsigned(0x1017, 0, 200);
  device.slave.setHeartbeatPeriod(200);
  EXPECT_EQ(add(kNode, {}), ResultCode::Ok);
  net.runFor(500ms);
  EXPECT_EQ(state(kNode), 0x05);
  device.slave.setHeartbeatPeriod(0);
  const Micros silentFrom = net.now();
  std::uint8_t s = 0;
  while (master.nodeState(kNode, s) != ResultCode::NodeLost && net.now() - silentFrom < 2s) net.runFor(10ms);
  // The last heartbeat came at most 200 ms before the node fell silent; loss 300 ms after it.
  EXPECT_LE(net.now() - silentFrom, 310ms);
  EXPECT_GE(net.now() - silentFrom, 100ms);
}

TEST_F(MasterFixture, ANodeRefusingHeartbeatIsGuarded) {
  Device device(deviceEngine, /*acceptsHeartbeatWrite=*/false);
  EXPECT_EQ(add(kNode, {}), ResultCode::Ok);
  net.takeWire();
  net.runFor(1s);
  const auto wire = net.takeWire();
  // Guard time 500 ms: RTRs on 0x703, answered with the toggle bit alternating.
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "703#R1"), 2);
  EXPECT_EQ(state(kNode), 0x05);
}

TEST_F(MasterFixture, AnAbsentNodeIsNotAnsweringAfterTheResponseTime) {
  std::optional<ResultCode> result;
  master.addNode(kNode, {.responseTime = 800ms}, [&](ResultCode r) { result = r; });
  net.runFor(799ms);
  EXPECT_FALSE(result);
  net.runFor(1ms);
  EXPECT_EQ(result, ResultCode::NodeNotAnswering);
  EXPECT_EQ(net.wire().back(), "603#8000100000000405");  // abort 0x05040000, SDO timeout
  EXPECT_FALSE(master.hasNode(kNode));
}

TEST_F(MasterFixture, NodeErrorsAndRemovalDuringTheAdd) {
  Device device(deviceEngine);
  std::optional<ResultCode> result;
  master.addNode(kNode, {}, [&](ResultCode r) { result = r; });
  std::optional<ResultCode> second;
  master.addNode(kNode, {}, [&](ResultCode r) { second = r; });
  EXPECT_EQ(second, ResultCode::NodeAlreadyAdded);
  // Until the add completes the node is not there for anything else.
  EXPECT_EQ(master.declarePdo(kNode, {PdoDirection::Transmit, 0x2A3, 0}), ResultCode::NodeNotAdded);
  EXPECT_EQ(master.setEmcyCobId(kNode, 0x83), ResultCode::NodeNotAdded);
  std::uint16_t emcyCobId = 0;
  EXPECT_EQ(master.emcyCobId(kNode, emcyCobId), ResultCode::NodeNotAdded);
  EXPECT_EQ(master.removeNode(kNode), ResultCode::Ok);  // while its probe is on the wire
  net.runFor(1s);
  EXPECT_EQ(result, ResultCode::NodeNotAdded);
  EXPECT_EQ(master.removeNode(kNode), ResultCode::NodeNotAdded);
  std::uint8_t s = 0;
  EXPECT_EQ(master.nodeState(kNode, s), ResultCode::NodeNotAdded);
}

TEST_F(MasterFixture, PassiveNodesAreFollowedWithoutTransmitting) {
  master.setListenOnly();
  EXPECT_EQ(add(kNode, {.active = false}), ResultCode::Ok);
  EXPECT_EQ(add(4, {.active = true}), ResultCode::ListenOnly);
  std::uint8_t s = 0;
  EXPECT_EQ(master.nodeState(kNode, s), ResultCode::NodeStateUnknown);
  net.inject(*can::Frame::parse("703#7F"));
  net.settle();
  EXPECT_EQ(state(kNode), 0x7F);
  net.inject(*can::Frame::parse("703#00"));
  net.settle();
  EXPECT_EQ(state(kNode), 0x00);

  EXPECT_EQ(master.sendPdo(0x203, std::vector<std::uint8_t>{1}), ResultCode::ListenOnly);
  EXPECT_EQ(master.startSync(0x80, 10ms, 0), ResultCode::ListenOnly);
  std::optional<ResultCode> remote;
  master.requestPdo(0x183, [&](ResultCode r, const PdoSnapshot&) { remote = r; });
  EXPECT_EQ(remote, ResultCode::ListenOnly);
  net.runFor(5s);
  EXPECT_TRUE(net.wire().empty() || net.wire() == (std::vector<std::string>{"703#7F", "703#00"}));
  EXPECT_EQ(masterEngine.counters().sent, 0u);
}

TEST_F(MasterFixture, PdoDataAreFreshOnceAndRemoteRequestsWaitForTheAnswer) {
  EXPECT_EQ(add(kNode, {.active = false, .pdos = {{PdoDirection::Transmit, 0x183, 2}}}), ResultCode::Ok);
  EXPECT_FALSE(master.pdoStore().take(0x183));
  net.inject(*can::Frame::parse("183#3412"));
  net.settle();
  auto first = master.pdoStore().take(0x183);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->fresh);
  EXPECT_EQ(first->length, 2);
  EXPECT_EQ(first->data[0], 0x34);
  EXPECT_FALSE(master.pdoStore().take(0x183)->fresh);
  EXPECT_FALSE(master.pdoStore().take(0x283));

  // The RTR asks for the mapped length; the next data frame is the answer.
  net.takeWire();
  std::optional<std::pair<ResultCode, PdoSnapshot>> answer;
  master.requestPdo(0x183, [&](ResultCode r, const PdoSnapshot& p) { answer = {r, p}; });
  net.settle();
  EXPECT_EQ(net.takeWire(), std::vector<std::string>{"183#R2"});
  net.inject(*can::Frame::parse("183#7856"));
  net.settle();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first, ResultCode::Ok);
  EXPECT_EQ(answer->second.data[1], 0x56);

  net.takeWire();
  answer.reset();
  master.requestPdo(0x185, [&](ResultCode r, const PdoSnapshot& p) { answer = {r, p}; });
  net.runFor(999ms);
  EXPECT_FALSE(answer);
  net.runFor(1ms);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first, ResultCode::NoAnswer);
  EXPECT_EQ(net.takeWire(), std::vector<std::string>{"185#R"});  // nothing mapped: DLC 0
}

TEST_F(MasterFixture, EmcyKeepsTheLastMessageAndCountsArrivals) {
  EXPECT_EQ(add(kNode, {.active = false, .emcyCobId = 0x83}), ResultCode::Ok);
  Master::EmcyRecord record;
  EXPECT_EQ(master.takeEmcy(kNode, record), ResultCode::NothingReceived);
  for (const char* text : {"083#1023010000000000", "083#00", "083#0000000102030405"})
    net.inject(*can::Frame::parse(text));
  net.settle();
  ASSERT_EQ(master.takeEmcy(kNode, record), ResultCode::Ok);
  EXPECT_EQ(record.arrivedSinceRead, 2);  // the one-byte frame is no EMCY
  EXPECT_EQ(record.data, (std::array<std::uint8_t, 8>{0, 0, 0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(master.takeEmcy(kNode, record), ResultCode::Ok);
  EXPECT_EQ(record.arrivedSinceRead, 0);

  EXPECT_EQ(master.setEmcyCobId(kNode, 0), ResultCode::Ok);
  std::uint16_t cobId = 0xFFFF;
  EXPECT_EQ(master.emcyCobId(kNode, cobId), ResultCode::Ok);
  EXPECT_EQ(cobId, 0);
  EXPECT_EQ(master.setEmcyCobId(kNode, 0x800), ResultCode::InvalidCobId);
  EXPECT_EQ(master.setEmcyCobId(9, 0x89), ResultCode::NodeNotAdded);
}

// A held-up engine thread: the SYNC of the late period goes out at once, the periods it missed are
// skipped, and both are counted in the table and said on ostrel.canopen, at most once a second.
TEST_F(MasterFixture, SyncPeriodsSkippedOrLateAreCountedAndSaid) {
  const test::CapturedMessages messages;
  ASSERT_EQ(master.startSync(0x80, 10ms, 0), ResultCode::Ok);
  masterEngine.advance(0ms);
  masterEngine.advance(57ms);  // those due at 10..40 ms never go; the one at 50 ms goes late
  masterEngine.advance(95ms);  // those at 60..80 ms never; the one at 90 ms late again
  const auto table = master.syncTable();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].late, 2u);
  EXPECT_EQ(table[0].skipped, 7u);
  const auto said = messages.from("ostrel.canopen");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].type, QtWarningMsg);
  EXPECT_EQ(said[0].text.substr(0, 62), "SYNC 0x080 every 10000 us: 4 periods skipped and 1 sent late s");
}

TEST_F(MasterFixture, SyncTableHoldsFiveProducersUntilTheyFinish) {
  EXPECT_EQ(master.startSync(0x80, 0ms, 1), ResultCode::InvalidArgument);
  EXPECT_EQ(master.startSync(0x800, 10ms, 1), ResultCode::InvalidCobId);
  EXPECT_EQ(master.startSync(0x80, 100ms, 3), ResultCode::Ok);
  for (std::uint16_t id = 0x81; id < 0x85; ++id) EXPECT_EQ(master.startSync(id, 1s, 0), ResultCode::Ok);
  EXPECT_EQ(master.startSync(0x90, 1s, 0), ResultCode::TableFull);
  net.runFor(150ms);
  auto table = master.syncTable();
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0].cobId, 0x80);
  EXPECT_EQ(table[0].period_ms, 100);
  EXPECT_EQ(table[0].remaining, 1u);  // sent at 0 and 100 ms
  net.runFor(100ms);
  table = master.syncTable();
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].cobId, 0x81);
  EXPECT_EQ(master.startSync(0x90, 1s, 0), ResultCode::Ok);
  EXPECT_EQ(std::count(net.wire().begin(), net.wire().end(), "080#"), 3);
}

}  // namespace
}  // namespace ostrel::library
