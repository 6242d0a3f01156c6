/*
 * Tests the EMCY producer and consumer over a loopback network. The device engine's producer sends
 * emergency frames on node 0x0A's COB-ID, and the master's consumer decodes each frame it watches
 * into the `heard` list. The cases cover the byte layout, inhibit-time spacing and the queue
 * limit, silence while Stopped, and how the consumer handles short, remote and unwatched frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canopen/EmcyConsumer.h"
#include "canopen/EmcyProducer.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

using namespace std::chrono_literals;

// Node 0x0A raises emergencies; a master watches them.
class EmcyTest : public ::testing::Test {
 protected:
  // Watching the default EMCY COB-ID (0x08A on the wire) makes frames there report node 0x0A.
  EmcyTest() { consumer.watch(defaultEmcyCobId(0x0A), 0x0A); }

  // The text must parse, since the result is dereferenced. Settling lets the consumer callback run
  // before the caller asserts.
  void inject(const char* candump) {
    net.inject(*can::Frame::parse(candump));
    net.settle();
  }

  LoopbackNetwork net;
  // Members initialise in declaration order, so `net` exists before these engine references are
  // taken from it.
  Engine& device = net.addEngine();
  Engine& master = net.addEngine();
  EmcyProducer producer{device, defaultEmcyCobId(0x0A)};
  std::vector<EmcyMessage> heard;
  EmcyConsumer consumer{master, [this](const EmcyMessage& m) { heard.push_back(m); }};
};

TEST_F(EmcyTest, FrameLayoutAndWhatTheConsumerReports) {
  net.runUntil(3ms);
  EXPECT_TRUE(producer.send(0x8210, 0x11, {0x01, 0x02, 0x03, 0x04, 0x05}));
  EXPECT_TRUE(producer.send(emcy::kErrorReset, 0x00));
  net.settle();
  // The error code goes little-endian, then the register, then five manufacturer bytes: 0x8210,
  // 0x11, 01..05 becomes 10 82 11 01 02 03 04 05.
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"08A#1082110102030405", "08A#0000000000000000"}));
  ASSERT_EQ(heard.size(), 2u);
  // Both messages carry 3ms because both frames were sent after runUntil(3ms).
  EXPECT_EQ(heard[0], (EmcyMessage{0x0A, 0x8210, 0x11, {0x01, 0x02, 0x03, 0x04, 0x05}, 3ms}));
  EXPECT_EQ(heard[1], (EmcyMessage{0x0A, 0x0000, 0x00, {}, 3ms}));
}

TEST_F(EmcyTest, InhibitTimeSpacesFramesAndBoundsTheQueue) {
  // The value counts 100 µs units, which gives the 10 ms spacing used for the due times below.
  producer.setInhibitTime(100);  // 10 ms
  net.runUntil(2ms);
  // One frame goes out at once, kQueueDepth more wait in the queue, and three more are refused;
  // with a depth of 4 that is 8 raised, 5 accepted and 3 dropped.
  constexpr std::size_t kRaised = 1 + EmcyProducer::kQueueDepth + 3;
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < kRaised; ++i)
    if (producer.send(static_cast<std::uint16_t>(0x1000 + i), 0x01)) ++accepted;
  EXPECT_EQ(accepted, 1 + EmcyProducer::kQueueDepth);
  EXPECT_EQ(producer.dropped(), 3u);
  EXPECT_EQ(net.takeWire(), std::vector<std::string>{"08A#0010010000000000"});

  for (std::size_t i = 1; i <= EmcyProducer::kQueueDepth; ++i) {
    // Queued frame i falls due 10 ms × i after the first send at 2 ms. For example, frame 1 is due
    // at 12 ms and must still be absent at 11.999 ms.
    const Micros due = 2ms + Micros{10ms} * static_cast<std::int64_t>(i);
    net.runUntil(due - 1us);
    EXPECT_TRUE(net.wire().empty()) << "early frame " << i;
    net.runUntil(due);
    char expected[32];
    // The low byte of 0x1000 + i is i, so frame 3 reads "08A#0310010000000000".
    std::snprintf(expected, sizeof expected, "08A#%02zX10010000000000", i);
    EXPECT_EQ(net.takeWire(), std::vector<std::string>{expected});
  }
  net.runFor(1s);
  EXPECT_TRUE(net.wire().empty());
  EXPECT_EQ(heard.size(), 1 + EmcyProducer::kQueueDepth);
  EXPECT_EQ(producer.queued(), 0u);

  // Long after the last frame: sent at once again.
  EXPECT_TRUE(producer.send(0x5000, 0x01));
  EXPECT_EQ(net.takeWire(), std::vector<std::string>{"08A#0050010000000000"});
}

TEST_F(EmcyTest, NothingIsSentWhileStopped) {
  // While Stopped, send returns false and nothing reaches the wire; back in PreOperational the
  // same emergency goes out.
  device.setNmtState(NmtState::Stopped);
  EXPECT_FALSE(producer.send(0x8130, 0x11));
  device.setNmtState(NmtState::PreOperational);
  EXPECT_TRUE(producer.send(0x8130, 0x11));
  EXPECT_EQ(net.takeWire(), std::vector<std::string>{"08A#3081110000000000"});
}

TEST_F(EmcyTest, ConsumerToleratesOddFramesAndIgnoresUnwatchedNodes) {
  struct Case {
    const char* frame;
    bool reported;
    EmcyMessage expected;
  };
  // Four of these frames go unreported, and malformed() counts two of them. Three to seven data
  // bytes are still reported: a frame with no manufacturer bytes gives {}, and a partial one pads
  // with zeros.
  const std::vector<Case> cases = {
      {"08A#", false, {}},
      {"08A#1082", false, {}},
      {"08A#R", false, {}},
      {"08B#1082110000000000", false, {}},
      {"08A#108211", true, {0x0A, 0x8210, 0x11, {}, 0us}},
      {"08A#108211AABB", true, {0x0A, 0x8210, 0x11, {0xAA, 0xBB, 0, 0, 0}, 0us}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // Clearing per case makes each expectation see only that case's frame.
    heard.clear();
    inject(c.frame);
    EXPECT_EQ(heard, c.reported ? std::vector<EmcyMessage>{c.expected} : std::vector<EmcyMessage>{});
  }
  EXPECT_EQ(consumer.malformed(), 2u);

  heard.clear();
  // 0x800 lies outside the 11-bit identifier range, so the watch is refused.
  EXPECT_FALSE(consumer.watch(0x800, 1));
  EXPECT_TRUE(consumer.watch(0x08B, 0x0B));
  EXPECT_TRUE(consumer.watch(0x08A, 0x2A));  // watched again: reported with the new node
  inject("08B#0010010000000000");
  inject("08A#0010010000000000");
  // After unwatching, the third injected frame is not reported, which leaves two entries.
  consumer.unwatch(0x08B);
  inject("08B#0010010000000000");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].nodeId, 0x0B);
  EXPECT_EQ(heard[1].nodeId, 0x2A);
}

}  // namespace
}  // namespace ostrel::canopen
