// A monitor's calls on crowded slots, in real time on the untimed simulated network: 127
// simulated CiA 401 devices on a slot, each started and sending its transmit PDOs (on each analog
// step: every 100 ms on one slot; every second on eight, whose 1016 device threads would otherwise
// starve each other of the heartbeats that keep their nodes alive), while the calls run from the
// benchmark's thread.
//   api.monitor_pass_us_127_nodes  one monitor pass (MonitorCalls.h) over node 1 of such a slot
//   api.monitor_pass_us_8x127      one pass over every node of eight such slots
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/MonitorCalls.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "platform/ostrel/Testing.h"
#include "runtime/ThreadedHost.h"
#include "sim/SimulatedNetwork.h"

namespace {

using namespace ostrel;

constexpr std::uint8_t kNodes = 127;

// A running slot on the untimed simulated wire (bound and emptied of the library's own devices
// before it starts) with 127 devices of its own, each added and
// started with its PDOs declared. The slot's own node ID is 0 (it is no node).
class CrowdedSlot {
 public:
  CrowdedSlot(std::uint8_t slot, std::int32_t port, canopen::Micros analogStep) : slot_(slot) {
    ok_ = Ostrel_MasterInit(slot, port, 0, 7, bench::kMonitorMode) == OSTREL_OK;
    can::SimulatedBus* wire = library::simulatedNetwork(slot).wire;
    if (!ok_ || wire == nullptr) return;
    host_ = std::make_unique<runtime::ThreadedHost>(*wire);
    sim::NetworkOptions options;
    options.devices.clear();
    options.timing.analogStep = analogStep;
    for (std::uint8_t node = 1; node <= kNodes; ++node) options.devices.push_back(node);
    network_ = std::make_unique<sim::SimulatedNetwork>(*host_, options);
    ok_ = network_->error().empty();
    for (std::uint8_t node = 1; ok_ && node <= kNodes; ++node)
      ok_ = Ostrel_NodeAdd(slot, node, 1, 0, 200, bench::kMonitorMode) == OSTREL_OK &&
            bench::installReceivePdos(slot, node);
  }
  ~CrowdedSlot() {
    network_.reset();  // the devices leave before the slot shuts down
    host_.reset();
    Ostrel_MasterShutdown(slot_);
  }
  bool ok() const { return ok_; }
  // Every node heard from and operational: a pass over all of them succeeds.
  bool allOperational() const {
    for (std::uint8_t node = 1; node <= kNodes; ++node)
      if (!bench::monitorPass(slot_, node)) return false;
    return true;
  }

 private:
  std::uint8_t slot_;
  bool ok_ = false;
  std::unique_ptr<runtime::ThreadedHost> host_;
  std::unique_ptr<sim::SimulatedNetwork> network_;
};

// Waits (in real time: the devices are real-time threads) for each slot's nodes to report.
bool settled(const std::vector<std::unique_ptr<CrowdedSlot>>& slots) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    bool all = true;
    for (const auto& slot : slots) all = all && slot->allOperational();
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void crowdedPasses(benchmark::State& state, std::uint8_t slotCount, canopen::Micros analogStep, const char* figure) {
  const std::int32_t port = uart_Open("");
  // Slots start side by side: adding a node waits for its answers, and 8 x 127 of them in a row
  // would take minutes.
  std::vector<std::unique_ptr<CrowdedSlot>> slots(slotCount);
  library::testing::useSimulatedDevices(false);
  for (std::uint8_t slot = 0; slot < slotCount; ++slot)
    setenv(("OSTREL_SLOT" + std::to_string(slot)).c_str(), "sim:untimed", 1);
  {
    std::vector<std::jthread> starters;
    for (std::uint8_t slot = 0; slot < slotCount; ++slot)
      starters.emplace_back(
          [&slots, slot, port, analogStep] { slots[slot] = std::make_unique<CrowdedSlot>(slot, port, analogStep); });
  }
  library::testing::useSimulatedDevices(true);
  const bool ok = std::ranges::all_of(slots, &CrowdedSlot::ok);
  if (!ok || !settled(slots)) {
    state.SkipWithError("the slots or their nodes did not start");
  } else {
    for (auto _ : state) {
      bool passed = true;
      if (slotCount == 1) {
        passed = bench::monitorPass(0, 1);
      } else {
        for (std::uint8_t slot = 0; slot < slotCount; ++slot)
          for (std::uint8_t node = 1; node <= kNodes; ++node) passed = bench::monitorPass(slot, node) && passed;
      }
      if (!passed) {
        state.SkipWithError("a monitor call failed");
        break;  // and clean up below: later benchmarks must not inherit the slots' bindings
      }
    }
    state.counters[figure] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  slots.clear();
  uart_Close(port);
  for (std::uint8_t slot = 0; slot < slotCount; ++slot) unsetenv(("OSTREL_SLOT" + std::to_string(slot)).c_str());
}

void BM_ApiMonitorPass127Nodes(benchmark::State& state) {
  crowdedPasses(state, 1, canopen::fromMillis(100), "api.monitor_pass_us_127_nodes");
}
BENCHMARK(BM_ApiMonitorPass127Nodes)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ApiMonitorPass8x127(benchmark::State& state) {
  crowdedPasses(state, 8, canopen::fromMillis(1000), "api.monitor_pass_us_8x127");
}
BENCHMARK(BM_ApiMonitorPass8x127)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
