// The replay: binding in real time: the bus plays the recorded frames, in file order, once the
// slot's engine listens, on a wire that no simulated device joins; what is sent is taken (and
// dropped), never refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/ostrel/SlotBinding.h"

namespace ostrel::library {
namespace {

using namespace std::chrono_literals;

// Only guards against a hang: the three frames are due within 2 ms.
constexpr auto kGuard = 10s;

struct Collector final : can::BusReceiver {
  void onFrame(const can::Frame& frame) override {
    const std::lock_guard lock(mutex);
    heard.push_back(frame.toString());
    arrived.notify_all();
  }
  void onBusState(can::BusState) override {}
  std::vector<std::string> waitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, kGuard, [&] { return heard.size() >= count; });
    return heard;
  }
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> heard;
};

TEST(ReplayBus, PlaysTheTraceToTheSlotOnceItListens) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ostrel-replaybus-" + std::to_string(::getpid()) + ".log");
  std::ofstream(path) << "(5.000000) slot0 701#05\n(5.001000) slot1 181#0102\n(5.002000) slot0 080#\n";
  auto slotBus = openSlotBus(0, SlotChoice::to("replay:" + path.string(), "test"), 125'000);
  std::filesystem::remove(path);  // opened with the binding: its name may go
  ASSERT_NE(slotBus, nullptr);
  EXPECT_EQ(slotBus->simulatedWire(), nullptr);  // no simulated device joins a replay
  Collector collector;
  slotBus->bus().setReceiver(&collector);
  EXPECT_EQ(collector.waitFor(3), (std::vector<std::string>{"701#05", "181#0102", "080#"}));
  EXPECT_TRUE(slotBus->bus().send(*can::Frame::parse("000#0100")));
  slotBus->bus().setReceiver(nullptr);
}

}  // namespace
}  // namespace ostrel::library
