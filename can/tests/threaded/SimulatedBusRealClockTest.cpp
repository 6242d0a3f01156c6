/*
 * Runs the simulated bus on the real clock with real threads. With two threads sending at once,
 * each frame must be delivered inside send(), in one order that every receiver shares. A wire
 * thread must deliver frames that are timed by the bit rate, or held back by a fault hook, in
 * sending order and off the test's thread.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "can/SimulatedBus.h"
#include "can/tests/SimulatedBusNodes.h"

namespace ostrel::can {
namespace {

using namespace std::chrono_literals;
using namespace test;

TEST(SimulatedBusRealClock, SynchronousDeliveryKeepsOneOrderAcrossSendingThreads) {
  constexpr int kEach = 500;
  SimulatedBus bus({.clock = SimulatedBus::Clock::Real});
  auto nodes = attachNodes(bus, 4);
  auto sendMany = [](Node& node, std::uint8_t id) {
    for (int i = 0; i < kEach; ++i) {
      // Each frame carries a 16-bit big-endian counter, so a receiver can check per sender that no
      // frame was lost, repeated or reordered.
      const std::array<std::uint8_t, 2> counter{static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
      ASSERT_TRUE(node.endpoint->send(*Frame::make(id, counter)));
    }
  };
  std::thread first([&] { sendMany(*nodes[0], 0x10); });
  std::thread second([&] { sendMany(*nodes[1], 0x20); });
  first.join();
  second.join();
  // Delivered inside send(): complete as soon as the senders return.
  const auto heard = nodes[2]->rx.frames();
  ASSERT_EQ(heard.size(), 2U * kEach);
  EXPECT_EQ(nodes[3]->rx.frames(), heard) << "every receiver sees the same interleaving";
  // A sender does not hear its own frames: node 0 gets only the other sender's 500.
  EXPECT_EQ(nodes[0]->rx.frames().size(), std::size_t{kEach});
  int next10 = 0;
  int next20 = 0;
  for (const auto& f : heard) {
    // substr(4) skips the three-digit identifier and '#', leaving the hex counter; "010#01F3"
    // gives 499.
    const int counter = std::stoi(f.substr(4), nullptr, 16);
    EXPECT_EQ(counter, f.starts_with("010#") ? next10++ : next20++) << f;
  }
}

TEST(SimulatedBusRealClock, WireThreadDeliversTimedAndDelayedFrames) {
  struct Case {
    const char* name;
    std::uint32_t bitrate_bps;
    std::optional<WireDuration> delay;
  };
  // Each case gives the wire thread a reason to hold frames: transmission time at 1 Mbit/s, or,
  // with bit rate 0, a 2 ms delay from the fault hook.
  for (const Case& c : {Case{"1 Mbit/s", 1'000'000, std::nullopt}, Case{"delayed by the hook", 0, 2ms}}) {
    SCOPED_TRACE(c.name);
    constexpr std::size_t kFrames = 20;
    SimulatedBus bus({.bitrate_bps = c.bitrate_bps, .clock = SimulatedBus::Clock::Real});
    if (c.delay) bus.setFaultHook([&](const Frame&) { return WireFault::delayBy(*c.delay); });
    Node a(bus);
    Node b(bus);
    for (std::size_t i = 0; i < kFrames; ++i)
      ASSERT_TRUE(a.endpoint->send(Frame::fromParts(0x181, {static_cast<std::uint8_t>(i)}, 1)));
    ASSERT_TRUE(b.rx.waitFor(kFrames));
    const auto heard = b.rx.frames();
    for (std::size_t i = 0; i < kFrames; ++i)
      EXPECT_EQ(heard[i], Frame::fromParts(0x181, {static_cast<std::uint8_t>(i)}, 1).toString());
    // Delivery came from the wire thread, not from inside send() on the test's thread.
    EXPECT_NE(b.rx.thread, std::this_thread::get_id());
    EXPECT_EQ(bus.counters().delivered, kFrames);
  }
}

}  // namespace
}  // namespace ostrel::can
