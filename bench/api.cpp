// The library's C operations in real time, on a slot of the simulated network without bit timing
// (so the figures are the library's, not the wire's): an SDO read of a simulated node, and one
// pass of a node monitor's calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/LibrarySlot.h"
#include "bench/MonitorCalls.h"
#include "ostrel/Ostrel.h"

namespace {

constexpr std::uint8_t kSlot = 5;
constexpr std::uint8_t kMode = 1;
constexpr std::uint8_t kNode = 1;  // a simulated CiA 401 device

// Slot kSlot started on the untimed simulated network with node 1 added; shut down at the end.
class ApiSlot {
 public:
  ApiSlot() {
    ok_ = slot_.ok() && Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode) == OSTREL_OK;
    // Its state is known from its first heartbeat after the add (every 500 ms).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::uint8_t state = 0;
    while (ok_ && Ostrel_NodeStateGet(kSlot, kNode, &state, kMode) != OSTREL_OK &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  }
  bool ok() const { return ok_; }

 private:
  ostrel::bench::LibrarySlot slot_{kSlot, "sim:untimed", 7};
  bool ok_ = false;
};

void BM_ApiSdoRead(benchmark::State& state) {
  ApiSlot slot;
  if (!slot.ok()) return state.SkipWithError("the slot or the node did not start");
  std::vector<double> latencies;
  for (auto _ : state) {
    std::uint32_t length = 0;
    std::uint8_t data[OSTREL_SDO_READ_MAX]{};
    const auto begin = std::chrono::steady_clock::now();
    const std::uint16_t result = Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, &length, data, kMode);
    latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    // Device type of the simulated device: CiA 401 with digital and analog I/O.
    if (result != OSTREL_OK || length != 4 || data[0] != 0x91 || data[1] != 0x01 || data[2] != 0x0F || data[3] != 0x00)
      return state.SkipWithError("the read failed or returned other data");
  }
  std::nth_element(latencies.begin(), latencies.begin() + static_cast<std::ptrdiff_t>(latencies.size() / 2),
                   latencies.end());
  state.counters["api.sdo_read_us_p50"] = latencies[latencies.size() / 2];
}
BENCHMARK(BM_ApiSdoRead)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// One monitor pass over the node (MonitorCalls.h) while it is the slot's only node.
void BM_ApiMonitorPass(benchmark::State& state) {
  ApiSlot slot;
  if (!slot.ok() || !ostrel::bench::installReceivePdos(kSlot, kNode))
    return state.SkipWithError("the slot or the node did not start");
  for (auto _ : state)
    if (!ostrel::bench::monitorPass(kSlot, kNode)) return state.SkipWithError("a monitor call failed");
  state.counters["api.monitor_pass_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApiMonitorPass)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
