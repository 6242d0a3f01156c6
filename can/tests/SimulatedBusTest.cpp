/*
 * Drives SimulatedBus through attached nodes and checks when and in what order frames reach them.
 * With no bit rate every frame arrives at time 0 once runUntil runs. With a rate each frame takes
 * frameTime on the wire, arbitration picks the lowest identifier among the heads of the transmit
 * queues, and arrivals follow back to back. Other tests cover answers sent from a receive
 * callback, fault hooks, controller states, leaving or dropping the queue, and the transmit depth,
 * each read through bus.counters().
 */
#include "can/SimulatedBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "can/tests/SimulatedBusNodes.h"

namespace ostrel::can {
namespace {

using namespace std::chrono_literals;
using namespace test;
using Time = SimulatedBus::Time;

// The time one frame holds the wire at the given rate; the tests add these up to predict arrival
// times.
Time wire(std::string_view candump, std::uint32_t bitrate_bps) { return frameTime(parsed(candump), bitrate_bps); }

TEST(SimulatedBus, FansOutInSendOrderAndNeverBackToTheSender) {
  SimulatedBus bus;
  auto nodes = attachNodes(bus, 3);
  Node& a = *nodes[0];
  Node& b = *nodes[1];
  Node& c = *nodes[2];

  ASSERT_TRUE(a.send("181#01"));
  ASSERT_TRUE(b.send("182#02"));
  ASSERT_TRUE(a.send("183#03"));
  EXPECT_TRUE(c.rx.arrivals.empty()) << "virtual clock: nothing moves before runUntil";
  EXPECT_EQ(bus.nextEvent(), 0ns);

  // With the default, untimed bus all three frames are due at 0ns, and one run to 0ns delivers
  // them all in send order.
  bus.runUntil(0ns);
  EXPECT_EQ(a.rx.frames(), (std::vector<std::string>{"182#02"}));
  EXPECT_EQ(b.rx.frames(), (std::vector<std::string>{"181#01", "183#03"}));
  EXPECT_EQ(c.rx.frames(), (std::vector<std::string>{"181#01", "182#02", "183#03"}));
  EXPECT_EQ(bus.nextEvent(), std::nullopt);
  EXPECT_EQ(bus.counters().sent, 3U);
  // delivered counts frames, not receptions: three frames each reach two nodes, yet the count is
  // 3.
  EXPECT_EQ(bus.counters().delivered, 3U);
}

// An SDO-server-like peer answers requests to node 1 from inside its callback.
class Responder : public BusReceiver {
 public:
  explicit Responder(Bus& bus) : bus_(bus) {}
  void onFrame(const Frame& f) override {
    // Copies the request's bytes and length, so the answer on 0x581 mirrors the request sent to
    // 0x601.
    if (f.id() == 0x601) bus_.send(Frame::fromParts(0x581, f.padded(), f.size()));
  }
  void onBusState(BusState) override {}

 private:
  Bus& bus_;
};

TEST(SimulatedBus, AnswersSentFromACallbackArriveInTheSameRun) {
  constexpr std::uint32_t kRate = 125'000;
  // The request's wire time plus the answer's, because the answer is queued only when the request
  // completes.
  const Time answerDue = wire("601#4000100000000000", kRate) + wire("581#4000100000000000", kRate);
  struct Case {
    std::uint32_t bitrate_bps;
    std::vector<Arrival> expected;
  };
  const Case cases[] = {
      // Without timing the heartbeat, sent before the answer existed, arrives first.
      {0, {{0ns, "700#05"}, {0ns, "581#4000100000000000"}}},
      // With timing the answer is queued as the request completes, in time for the next
      // arbitration, and beats the heartbeat that has waited since the start.
      {kRate, {{answerDue, "581#4000100000000000"}, {answerDue + wire("700#05", kRate), "700#05"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitrate_bps);
    SimulatedBus bus({.bitrate_bps = c.bitrate_bps});
    Node client(bus);
    Node background(bus);
    auto server = bus.attach();
    Responder responder(*server);
    server->setReceiver(&responder);

    client.send("601#4000100000000000");
    background.send("700#05");
    // Runs exactly to the last expected arrival, so a late frame would be missing rather than
    // extra.
    bus.runUntil(c.expected.back().first);
    EXPECT_EQ(client.rx.arrivals, c.expected);
    // The server endpoint outlives the responder declared after it, so it is detached before the
    // responder is destroyed.
    server->setReceiver(nullptr);
  }
}

TEST(SimulatedBus, LowestIdentifierWinsEachArbitrationAndQueuesStayFifo) {
  constexpr std::uint32_t kRate = 125'000;
  SimulatedBus bus({.bitrate_bps = kRate});
  auto nodes = attachNodes(bus, 5);
  Node& observer = *nodes[4];
  // All queued at time 0. Node 0's 050 waits behind its own 300, as in a controller's FIFO.
  nodes[0]->send("300#01");
  nodes[0]->send("050#05");
  nodes[1]->send("100#R");
  // Two frames share id 100: the data frame wins over the remote request, and the order below
  // expects that.
  nodes[2]->send("100#02");
  nodes[3]->send("200#03");
  EXPECT_EQ(bus.nextEvent(), 0ns) << "an arbitration is due";

  const std::vector<std::string> order{"100#02", "100#R", "200#03", "300#01", "050#05"};
  std::vector<Arrival> expected;
  Time t{0};
  // Each arrival time is the running sum of wire times, because every frame starts as the previous
  // one ends.
  for (const auto& f : order) expected.emplace_back(t += wire(f, kRate), f);

  // One nanosecond short of the first frame's end, nothing has arrived yet.
  bus.runUntil(expected[0].first - 1ns);
  EXPECT_TRUE(observer.rx.arrivals.empty()) << "the first frame's last bit is still on the wire";
  EXPECT_EQ(bus.nextEvent(), expected[0].first);
  bus.runUntil(expected.back().first);
  EXPECT_EQ(observer.rx.arrivals, expected);
  EXPECT_EQ(bus.nextEvent(), std::nullopt);
}

TEST(SimulatedBus, FrameTimeFollowsTheBitRate) {
  // "000#" is 53 bits on the wire (see BitTimingTest); ten of them back to back take ten times as long.
  struct Case {
    std::uint32_t bitrate_bps;
    Time oneFrame;
  };
  for (const Case c : {Case{10'000, 5300us}, Case{125'000, 424us}, Case{800'000, 66250ns}, Case{1'000'000, 53us}}) {
    SCOPED_TRACE(c.bitrate_bps);
    SimulatedBus bus({.bitrate_bps = c.bitrate_bps});
    Node a(bus);
    Node b(bus);
    for (int i = 0; i < 10; ++i) a.send("000#");
    // At 125000 bit/s one 53-bit frame is 424us, so ten take 4240us, and none has arrived just
    // before the first ends.
    bus.runUntil(c.oneFrame - 1ns);
    EXPECT_TRUE(b.rx.arrivals.empty());
    bus.runUntil(10 * c.oneFrame);
    ASSERT_EQ(b.rx.arrivals.size(), 10U);
    EXPECT_EQ(b.rx.arrivals.front().first, c.oneFrame);
    EXPECT_EQ(b.rx.arrivals.back().first, 10 * c.oneFrame);
  }
}

TEST(SimulatedBus, FaultHooksDropDelayAndCorrupt) {
  constexpr std::uint32_t kRate = 125'000;
  struct Case {
    const char* name;
    std::uint32_t bitrate_bps;
    WireFault fault;  // applied to 181#01 only
    std::vector<Arrival> expected;
    std::uint64_t dropped;
  };
  // clang-format off
  const Case cases[] = {
      {"a dropped frame still takes its time on the wire", kRate, WireFault::drop(),
       {{wire("181#01", kRate) + wire("182#02", kRate), "182#02"}}, 1},
      {"a delayed frame is overtaken", 0, WireFault::delayBy(1ms), {{0ns, "182#02"}, {1ms, "181#01"}}, 0},
      {"a corrupted frame arrives as its replacement", 0, WireFault::corrupt(parsed("181#FF")),
       {{0ns, "181#FF"}, {0ns, "182#02"}}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedBus bus({.bitrate_bps = c.bitrate_bps});
    // The hook is asked for every frame; only 181 gets the case's fault and all others pass.
    bus.setFaultHook([&](const Frame& f) { return f.id() == 0x181 ? c.fault : WireFault::pass(); });
    Node a(bus);
    Node b(bus);
    a.send("181#01");
    a.send("182#02");
    bus.runUntil(10ms);
    EXPECT_EQ(b.rx.arrivals, c.expected);
    EXPECT_EQ(bus.counters().dropped, c.dropped);
    EXPECT_EQ(bus.counters().delivered, c.expected.size());
  }
}

TEST(SimulatedBus, ControllerStatesGateSendingAndReceiving) {
  struct Case {
    BusState state;
    bool works;
  };
  // ErrorPassive still sends and receives. BusOff and Disconnected refuse the send, counted once
  // as refused, and hear nothing.
  for (const Case c :
       {Case{BusState::ErrorPassive, true}, Case{BusState::BusOff, false}, Case{BusState::Disconnected, false}}) {
    SCOPED_TRACE(toString(c.state));
    SimulatedBus bus;
    Node a(bus);
    Node b(bus);
    b.endpoint->setState(c.state);
    EXPECT_EQ(b.endpoint->state(), c.state);
    EXPECT_EQ(b.send("182#02"), c.works);
    a.send("181#01");
    bus.runUntil(0ns);
    EXPECT_EQ(b.rx.arrivals.size(), c.works ? 1U : 0U);
    EXPECT_EQ(a.rx.arrivals.size(), c.works ? 1U : 0U);
    EXPECT_EQ(bus.counters().refused, c.works ? 0U : 1U);

    b.endpoint->setState(BusState::Connected);
    EXPECT_TRUE(b.send("182#03"));
    a.send("181#04");
    bus.runUntil(0ns);
    EXPECT_EQ(b.rx.frames().back(), "181#04");
    EXPECT_EQ(a.rx.frames().back(), "182#03");
    // b's receiver records both changes, first the case's state and then Connected; a's receiver
    // records none.
    EXPECT_EQ(b.rx.states, (std::vector<BusState>{c.state, BusState::Connected}));
    EXPECT_TRUE(a.rx.states.empty()) << "a state is the endpoint's own";
  }
}

// Leaving the bus, or dropping what is unsent (a slot that begins to only listen).
TEST(SimulatedBus, LeavingTheBusOrDroppingTheUnsentLosesTheQueueButNotTheFrameOnTheWire) {
  for (const bool leave : {true, false}) {
    SimulatedBus bus({.bitrate_bps = 125'000});
    Node a(bus);
    Node b(bus);
    a.send("181#01");
    a.send("181#02");
    a.send("181#03");
    // With a rate, running to 0ns starts the first arbitration, so 181#01 is already on the wire
    // when the queue is lost.
    bus.runUntil(0ns);  // 181#01 is on the wire now
    if (leave)
      a.endpoint->setState(BusState::BusOff);
    else
      a.endpoint->dropUnsent();
    bus.runUntil(1s);
    EXPECT_EQ(b.rx.frames(), (std::vector<std::string>{"181#01"})) << leave;
    // The two frames still queued, 181#02 and 181#03, are discarded, while the one on the wire is
    // still delivered.
    EXPECT_EQ(bus.counters().discarded, 2U) << leave;
    if (!leave) {
      // dropUnsent keeps the endpoint on the bus, unlike BusOff.
      EXPECT_TRUE(a.send("181#04")) << "still on the bus";
    }
  }
}

TEST(SimulatedBus, TransmitQueueIsBounded) {
  SimulatedBus bus({.bitrate_bps = 125'000, .transmitDepth = 4});
  Node a(bus);
  Node b(bus);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(a.send("181#01"));
  // The fifth frame meets a full queue of depth 4 and is refused and counted.
  EXPECT_FALSE(a.send("181#02"));
  EXPECT_EQ(bus.counters().refused, 1U);
  // After one frame time the first frame has left, which frees exactly one slot, so the next send
  // fills it again.
  bus.runUntil(wire("181#01", 125'000));  // one delivered: room for one more
  EXPECT_TRUE(a.send("181#03"));
  EXPECT_FALSE(a.send("181#04"));
}

}  // namespace
}  // namespace ostrel::can
