// Heartbeat consumer and node guarding master against our NMT slave and hand-written peers.
#include <gtest/gtest.h>

#include "canopen/NmtMaster.h"
#include "canopen/NmtSlave.h"
#include "canopen/NodeSupervisor.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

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
  slave.boot();  // at 1.0 s
  net.runFor(350ms);
  EXPECT_EQ(supervisor.state(), NmtState::PreOperational);
  slave.setHeartbeatPeriod(0);  // the node falls silent after its heartbeat at 1.3 s
  net.runFor(1s);
  EXPECT_TRUE(supervisor.lost());
  slave.setHeartbeatPeriod(100);  // and comes back at 2.45 s
  net.runFor(100ms);
  EXPECT_FALSE(supervisor.lost());

  EXPECT_EQ(events, (std::vector<Recorded>{{SupervisionEvent::BootUp, 1000ms},
                                           {SupervisionEvent::StateChanged, 1100ms},
                                           {SupervisionEvent::HeartbeatLost, 1450ms},
                                           {SupervisionEvent::Resumed, 2450ms}}));
}

TEST_F(SupervisionFixture, HeartbeatCodesOutsideTheStateSetAreIgnored) {
  supervisor.superviseHeartbeat(0ms);
  for (const char* text : {"70A#05", "70A#03", "70A#85", "70A#", "70A#R1", "70A#7F00"})
    net.inject(*can::Frame::parse(text));
  net.settle();
  EXPECT_EQ(supervisor.state(), NmtState::PreOperational);
  // 05 then 7F; 03, 85, the empty frame and the RTR change nothing.
  EXPECT_EQ(events,
            (std::vector<Recorded>{{SupervisionEvent::StateChanged, 0ms}, {SupervisionEvent::StateChanged, 0ms}}));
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
  net.runFor(0ms);                           // first request
  net.inject(*can::Frame::parse("70A#05"));  // a correct first answer
  net.runFor(100ms);                         // second request
  net.inject(*can::Frame::parse("70A#05"));  // the toggle did not alternate
  net.runFor(450ms);
  EXPECT_EQ(supervisor.toggleErrors(), 1u);
  // Requests at 0, 100, ... ms; the last valid answer came at 0, so the life time ran out at 300.
  EXPECT_EQ(events, (std::vector<Recorded>{{SupervisionEvent::StateChanged, 0ms},
                                           {SupervisionEvent::ToggleError, 100ms},
                                           {SupervisionEvent::GuardingLost, 300ms}}));
}

TEST_F(SupervisionFixture, GuardingAnswerIsNeverTakenForABootUp) {
  supervisor.superviseGuarding(100ms, 3);
  net.setFilter([](const can::Frame& f) { return f.remote(); });
  net.runFor(0ms);
  net.inject(*can::Frame::parse("70A#80"));  // toggle set, state 0: no valid answer
  net.settle();
  EXPECT_FALSE(supervisor.state());
  EXPECT_TRUE(events.empty());
}

TEST_F(SupervisionFixture, AZeroGuardTimeOrLifeTimeFactorMeansNoGuarding) {
  for (const auto& [guardTime, factor] : {std::pair{100ms, 0}, std::pair{0ms, 3}}) {
    supervisor.superviseGuarding(guardTime, static_cast<std::uint8_t>(factor));
    net.runFor(1s);
  }
  EXPECT_TRUE(net.wire().empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(SupervisionFixture, ListenOnlyMasterTracksHeartbeatsAndNeverGuards) {
  master.setListenOnly(true);
  supervisor.superviseGuarding(100ms, 3);  // would poll, but the engine transmits nothing
  slave.setHeartbeatPeriod(100);
  slave.boot();
  net.runFor(1s);
  EXPECT_EQ(net.wire().size(), 11u);  // boot-up and ten heartbeats, no request
  EXPECT_EQ(supervisor.state(), NmtState::PreOperational);
  EXPECT_EQ(events, (std::vector<Recorded>{{SupervisionEvent::BootUp, 0ms}, {SupervisionEvent::StateChanged, 100ms}}));
}

TEST(NodeSupervisorHookTest, AHookMayDestroyItsSupervisor) {
  LoopbackNetwork net;
  Engine& master = net.addEngine();
  std::unique_ptr<NodeSupervisor> supervisor;
  std::vector<SupervisionEvent> seen;
  const auto removeOnAnyEvent = [&](std::uint8_t, SupervisionEvent e, Micros) {
    seen.push_back(e);
    supervisor.reset();
  };
  // Guarding lost (then a request would follow), and resumed (then a state change would).
  supervisor = std::make_unique<NodeSupervisor>(master, 0x0A, removeOnAnyEvent);
  supervisor->superviseGuarding(100ms, 1);
  net.runFor(1s);
  supervisor = std::make_unique<NodeSupervisor>(master, 0x0B, [&](std::uint8_t, SupervisionEvent e, Micros) {
    seen.push_back(e);
    if (e == SupervisionEvent::HeartbeatLost)
      supervisor->superviseHeartbeat(50ms);  // reconfigured: the loss is not reported again
    if (e == SupervisionEvent::Resumed) supervisor.reset();
  });
  supervisor->superviseHeartbeat(50ms);
  net.inject(*can::Frame::parse("70B#05"));
  net.runFor(200ms);
  net.inject(*can::Frame::parse("70B#7F"));
  net.runFor(1s);
  EXPECT_EQ(seen, (std::vector<SupervisionEvent>{SupervisionEvent::GuardingLost, SupervisionEvent::StateChanged,
                                                 SupervisionEvent::HeartbeatLost, SupervisionEvent::Resumed}));
  EXPECT_FALSE(supervisor);
}

}  // namespace
}  // namespace ostrel::canopen
