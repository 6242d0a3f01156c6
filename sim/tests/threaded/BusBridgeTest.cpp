// Two simulated wires joined by a bridge behave as one bus: frames cross both ways, in order.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "can/SimulatedBus.h"
#include "sim/BusBridge.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;

// Collects each frame as text. The bus thread calls onFrame while the test thread calls waitFor,
// so seen_ is only touched under mutex_.
class Collector final : public can::BusReceiver {
 public:
  void onFrame(const can::Frame& frame) override {
    std::lock_guard lock(mutex_);
    seen_.push_back(frame.toString());
    changed_.notify_all();
  }
  void onBusState(can::BusState) override {}
  std::vector<std::string> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Gives up after 10 s even if fewer than count frames have come, and returns a copy of what
    // was seen. A lost frame then shows as an EXPECT_EQ mismatch rather than a hung test.
    changed_.wait_for(lock, 10s, [&] { return seen_.size() >= count; });
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> seen_;
};

TEST(BusBridgeTest, FramesCrossBothWaysInOrder) {
  const can::SimulatedBus::Options realTime{.bitrate_bps = 0, .clock = can::SimulatedBus::Clock::Real};
  can::SimulatedBus left(realTime), right(realTime);
  auto leftPort = left.attach(), rightPort = right.attach();
  auto leftNode = left.attach(), rightNode = right.attach();
  Collector atLeft, atRight;
  leftNode->setReceiver(&atLeft);
  rightNode->setReceiver(&atRight);
  {
    // The bridge joins leftPort to rightPort and lives only in this block. Frames sent by leftNode
    // reach rightNode through it, and the reverse.
    BusBridge bridge(*leftPort, *rightPort);
    for (const char* text : {"181#01", "181#02", "181#03"}) leftNode->send(*can::Frame::parse(text));
    rightNode->send(*can::Frame::parse("601#4000100000000000"));
    EXPECT_EQ(atRight.waitFor(3), (std::vector<std::string>{"181#01", "181#02", "181#03"}));
    EXPECT_EQ(atLeft.waitFor(1), std::vector<std::string>{"601#4000100000000000"});
    EXPECT_EQ(bridge.refused(), 0u);
  }
  // The collectors are declared after the nodes, so they are destroyed first. Clearing the
  // receivers leaves the nodes pointing at neither collector by then.
  leftNode->setReceiver(nullptr);
  rightNode->setReceiver(nullptr);
}

}  // namespace
}  // namespace ostrel::sim
