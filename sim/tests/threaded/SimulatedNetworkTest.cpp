// The whole simulated network on real threads over a simulated wire: the four devices boot, a
// plant master makes them operational, a remote master's requests reach a device of ours. Waits
// are bounded waits for results, never sleeps that let the protocol happen.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "runtime/ThreadedHost.h"
#include "sim/SimulatedNetwork.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;

// Events arrive on the devices' threads.
struct EventLog {
  void add(const DeviceEvent& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
    changed.notify_all();
  }
  bool waitFor(const std::function<bool(const std::vector<DeviceEvent>&)>& done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return done(events); });
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<DeviceEvent> events;
};

std::set<std::uint8_t> nodesWith(const std::vector<DeviceEvent>& events, DeviceEventKind kind,
                                 std::string_view text = {}) {
  std::set<std::uint8_t> nodes;
  for (const DeviceEvent& e : events)
    if (e.kind == kind && e.text.find(text) != std::string::npos) nodes.insert(e.nodeId);
  return nodes;
}

TEST(SimulatedNetworkTest, DevicesBootAndThePlantMasterStartsThem) {
  can::SimulatedBus wire({.bitrate_bps = 0, .clock = can::SimulatedBus::Clock::Real});
  runtime::ThreadedHost host(wire);
  EventLog log;
  {
    SimulatedNetwork network(host, {}, [&](const DeviceEvent& e) { log.add(e); });
    ASSERT_EQ(network.error(), "");
    EXPECT_EQ(network.deviceCount(), 4u);
    EXPECT_TRUE(log.waitFor([](const auto& events) { return nodesWith(events, DeviceEventKind::BootUp).size() == 4; }));
    network.startPlantMaster({.nodes = {1, 2, 3, 4}});
    EXPECT_TRUE(log.waitFor([](const auto& events) {
      return nodesWith(events, DeviceEventKind::NmtState, "operational") == std::set<std::uint8_t>{1, 2, 3, 4};
    }));
    std::uint8_t state = 0;
    network.withDevice(2, [&](SimulatedIoDevice& d) { state = static_cast<std::uint8_t>(d.state()); });
    EXPECT_EQ(state, 0x05);
  }
}

TEST(SimulatedNetworkTest, AMissingDescriptionLeavesTheNetworkEmptyWithAReason) {
  can::SimulatedBus wire({.bitrate_bps = 0, .clock = can::SimulatedBus::Clock::Real});
  runtime::ThreadedHost host(wire);
  SimulatedNetwork network(host, {.eds = "/nonexistent/device.eds"});
  EXPECT_NE(network.error().find("/nonexistent/device.eds"), std::string::npos);
  EXPECT_EQ(network.deviceCount(), 0u);
}

}  // namespace
}  // namespace ostrel::sim
