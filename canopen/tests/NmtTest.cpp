// NMT master commands against our NMT slave, byte for byte, and the slave's state machine.
#include <gtest/gtest.h>

#include "canopen/NmtMaster.h"
#include "canopen/NmtSlave.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

using namespace std::chrono_literals;

// The master engine sends NMT commands and the device engine runs the slave as node 5. Both share
// one loopback network, so every frame appears in net.wire().
struct NmtFixture : ::testing::Test {
  LoopbackNetwork net;
  Engine& master = net.addEngine();
  Engine& device = net.addEngine();
  NmtMaster nmt{master};
  NmtSlave slave{device, 0x05};
};

TEST_F(NmtFixture, BootUpThenCommandsDriveTheStateMachine) {
  // Boot sends the boot-up frame 705#00 (0x700 + node 5, state byte 0) and enters PreOperational.
  slave.boot();
  net.settle();
  EXPECT_EQ(net.takeWire(), std::vector<std::string>{"705#00"});
  EXPECT_EQ(slave.state(), NmtState::PreOperational);

  struct Step {
    NmtCommand command;
    std::uint8_t target;
    std::string wire;
    NmtState expected;
  };
  // Byte 0 holds the command specifier and byte 1 the target node, where 0 addresses every node; a
  // Start for node 6 leaves node 5 where it was.
  const Step steps[] = {
      {NmtCommand::Start, 5, "000#0105", NmtState::Operational},
      {NmtCommand::Stop, 0, "000#0200", NmtState::Stopped},
      {NmtCommand::EnterPreOperational, 5, "000#8005", NmtState::PreOperational},
      {NmtCommand::Start, 6, "000#0106", NmtState::PreOperational},  // another node's command
      {NmtCommand::Start, 0, "000#0100", NmtState::Operational},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(nmt.command(s.command, s.target));
    net.settle();
    EXPECT_EQ(net.takeWire(), std::vector<std::string>{s.wire});
    EXPECT_EQ(slave.state(), s.expected) << s.wire;
  }
}

// Each reset calls the hook once with its command and is followed by a fresh boot-up 705#00 on the
// wire.
TEST_F(NmtFixture, ResetsBootAgainAfterTheApplicationHook) {
  std::vector<NmtCommand> resets;
  slave.onReset([&](NmtCommand c) { resets.push_back(c); });
  slave.boot();
  nmt.command(NmtCommand::Start, 5);
  for (const auto reset : {NmtCommand::ResetNode, NmtCommand::ResetCommunication}) {
    nmt.command(reset, 0);
    net.settle();
    EXPECT_EQ(slave.state(), NmtState::PreOperational);
  }
  EXPECT_EQ(resets, (std::vector<NmtCommand>{NmtCommand::ResetNode, NmtCommand::ResetCommunication}));
  EXPECT_EQ(net.wire(), (std::vector<std::string>{"705#00", "000#0105", "000#8100", "705#00", "000#8200", "705#00"}));
}

TEST_F(NmtFixture, MalformedOrUnknownCommandsAreIgnored) {
  slave.boot();
  net.settle();
  // A short frame, a remote frame, an unknown specifier 0x77 and an empty frame all leave the
  // state unchanged.
  for (const char* text : {"000#01", "000#R", "000#7705", "000#"}) net.inject(*can::Frame::parse(text));
  net.settle();
  EXPECT_EQ(slave.state(), NmtState::PreOperational);
}

// The earlier Start is not remembered: booting still ends in PreOperational, not Operational.
TEST_F(NmtFixture, CommandsBeforeBootUpAreIgnored) {
  nmt.command(NmtCommand::Start, 5);
  net.settle();
  EXPECT_EQ(slave.state(), NmtState::Initialising);
  slave.boot();
  net.settle();
  EXPECT_EQ(slave.state(), NmtState::PreOperational);
}

TEST_F(NmtFixture, HeartbeatsKeepToTheirGridWhenServedLate) {
  slave.setHeartbeatPeriod(100);
  slave.boot();
  net.settle();
  net.takeWire();
  // The engine is woken 30 ms late once (a loaded executor); the next heartbeat is still due at 200 ms.
  device.advance(130ms);
  device.advance(200ms);
  device.advance(299ms);
  // The heartbeat due at 100 ms goes out late at 130 ms. The next one still goes at 200 ms rather
  // than 230 ms, and 299 ms sends nothing, which gives two frames before the one at 300 ms.
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"705#7F", "705#7F"}));
  device.advance(300ms);
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"705#7F"}));
}

// The heartbeats at 100 and 200 ms carry 7F, and the one at 300 ms carries 05 after the Start at
// 250 ms. A period of 0 stops them for the remaining second.
TEST_F(NmtFixture, HeartbeatProducerFollowsStateAndPeriod) {
  slave.setHeartbeatPeriod(100);
  slave.boot();
  net.runFor(250ms);
  nmt.command(NmtCommand::Start, 5);
  net.runFor(100ms);
  slave.setHeartbeatPeriod(0);
  net.runFor(1s);
  EXPECT_EQ(net.wire(), (std::vector<std::string>{"705#00", "705#7F", "705#7F", "000#0105", "705#05"}));
}

TEST_F(NmtFixture, GuardingAnswersToggleFromZero) {
  slave.boot();
  nmt.command(NmtCommand::Start, 5);
  net.settle();
  net.takeWire();
  for (int i = 0; i < 3; ++i) {
    net.inject(*can::Frame::parse("705#R1"));
    net.settle();
  }
  // Each injected remote request is echoed on the wire and answered with state 05, with bit 7
  // toggling from 0: 05, 85, 05.
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"705#R1", "705#05", "705#R1", "705#85", "705#R1", "705#05"}));
}

TEST(NmtMasterTest, RefusesBadNodeAndListenOnly) {
  LoopbackNetwork net;
  Engine& master = net.addEngine();
  NmtMaster nmt{master};
  // Node 128 is refused because it is out of range. Listen-only mode refuses the command as well,
  // so nothing reaches the wire.
  EXPECT_FALSE(nmt.command(NmtCommand::Start, 128));
  master.setListenOnly(true);
  EXPECT_FALSE(nmt.command(NmtCommand::Start, 1));
  net.settle();
  EXPECT_TRUE(net.wire().empty());
}

}  // namespace
}  // namespace ostrel::canopen
