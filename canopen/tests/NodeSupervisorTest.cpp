// Heartbeat consumer and node guarding master against our NMT slave and hand-written peers.
#include <gtest/gtest.h>

#include "canopen/LoopbackNetwork.h"
#include "canopen/NmtMaster.h"
#include "canopen/NmtSlave.h"
#include "canopen/NodeSupervisor.h"

namespace ostrel::canopen {
namespace {

using namespace std::chrono_literals;

struct Recorded {
  SupervisionEvent event;
  Micros at;
  friend bool operator==(const Recorded&, const Recorded&) = default;
};

struct SupervisionFixture : ::testing::Test {
  LoopbackNetwork net;
  Engine& master = net.addEngine();
  Engine& device = net.addEngine();
  NmtSlave slave{device, 0x0A};
  std::vector<Recorded> events;
  NodeSupervisor supervisor{master, 0x0A, [this](std::uint8_t node, SupervisionEvent e, Micros at) {
                              EXPECT_EQ(node, 0x0A);
                              events.push_back({e, at});
                            }};
};

TEST_F(SupervisionFixture, HeartbeatStatesAndLossAfterConsumerTime) {
  supervisor.superviseHeartbeat(150ms);
  EXPECT_FALSE(supervisor.state());
  net.runFor(1s);  // nothing heard yet: no loss is reported before the first heartbeat
  EXPECT_TRUE(events.empty());

  slave.setHeartbeatPeriod(100);
  slave.boot();                     // at 1.0 s
  net.runFor(350ms);
  EXPECT_EQ(supervisor.state(), NmtState::PreOperational);
  slave.setHeartbeatPeriod(0);      // the node falls silent after its heartbeat at 1.3 s
  net.runFor(1s);
  EXPECT_TRUE(supervisor.lost());
  slave.setHeartbeatPeriod(100);    // and comes back at 2.45 s
  net.runFor(100ms);
  EXPECT_FALSE(supervisor.lost());

  EXPECT_EQ(events, (std::vector<Recorded>{{SupervisionEvent::BootUp, 1000ms},
                                           {SupervisionEvent::StateChanged, 1100ms},
                                           {SupervisionEvent::HeartbeatLost, 1450ms},
                                           {SupervisionEvent::Resumed, 2450ms}}));
}

TEST_F(SupervisionFixture, HeartbeatCodesOutsideTheStateSetAreIgnored) {
  supervisor.superviseHeartbeat(0ms);
  for (const char* text : {"70A#05", "70A#03", "70A#85", "70A#", "70A#R1", "70A#7F00"}) net.inject(*can::Frame::parse(text));
  net.settle();
  EXPECT_EQ(supervisor.state(), NmtState::PreOperational);
  EXPECT_EQ(events.size(), 2u);  // 05 then 7F; 03, 85, empty and RTR change nothing
}

TEST_F(SupervisionFixture, GuardingPollsAndFollowsTheToggle) {
  slave.boot();
  net.settle();
  NmtMaster(master).command(NmtCommand::Start, 0x0A);
  net.settle();
  events.clear();
  net.takeWire();
  supervisor.superviseGuarding(100ms, 3);
  net.runFor(250ms);
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"70A#R1", "70A#05", "70A#R1", "70A#85", "70A#R1", "70A#05"}));
  EXPECT_EQ(supervisor.state(), NmtState::Operational);
  EXPECT_FALSE(supervisor.lost());
}

TEST_F(SupervisionFixture, GuardingReportsToggleErrorAndLifeTimeExpiry) {
  net.setFilter([](const can::Frame& f) { return f.remote(); });  // the device's answers never arrive
  supervisor.superviseGuarding(100ms, 3);
  net.inject(*can::Frame::parse("70A#05"));  // a correct first answer
  net.inject(*can::Frame::parse("70A#05"));  // the toggle did not alternate
  net.settle();
  net.runFor(450ms);
  EXPECT_EQ(supervisor.toggleErrors(), 1u);
  EXPECT_EQ(events, (std::vector<Recorded>{{SupervisionEvent::StateChanged, 0ms},
                                           {SupervisionEvent::ToggleError, 0ms},
                                           {SupervisionEvent::GuardingLost, 300ms}}));
}

TEST_F(SupervisionFixture, ListenOnlyMasterStillTracksHeartbeats) {
  master.setListenOnly(true);
  supervisor.superviseGuarding(100ms, 3);  // would poll, but the engine transmits nothing
  slave.setHeartbeatPeriod(100);
  slave.boot();
  net.runFor(150ms);
  EXPECT_EQ(net.wire(), (std::vector<std::string>{"70A#00", "70A#7F"}));
  EXPECT_EQ(supervisor.state(), NmtState::PreOperational);
}

}  // namespace
}  // namespace ostrel::canopen
