// sync.period_error_us_p99_10ms: the master's cyclic SYNC in real time, as Metronome's Send SYNC
// starts it: 1,000 transmissions 10 ms apart, each timed as it goes out on the slot's simulated
// wire (without bit timing); the figure is the 99th percentile of each SYNC's distance from its
// ideal time, counted from the first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "can/SimulatedBus.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/SimulatedNetwork.h"

namespace {

using namespace ostrel;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kSlot = 7;
constexpr std::uint16_t kSyncId = 0x80;
constexpr std::uint16_t kPeriod_ms = 10;
constexpr std::uint16_t kTransmissions = 1000;

// The times the SYNC frames went out, until all have.
class SyncTimes final : public can::BusReceiver {
 public:
  void onFrame(const can::Frame& frame) override {
    if (frame.id() != kSyncId) return;
    const Clock::time_point now = Clock::now();
    const std::lock_guard<std::mutex> guard(lock_);
    times_.push_back(now);
    if (times_.size() == kTransmissions) allSent_.notify_all();
  }
  void onBusState(can::BusState) override {}
  // Waits for them all, at most twice the time they take.
  std::vector<Clock::time_point> wait() {
    std::unique_lock<std::mutex> guard(lock_);
    allSent_.wait_for(guard, std::chrono::milliseconds(2 * kPeriod_ms * kTransmissions),
                      [this] { return times_.size() >= kTransmissions; });
    return times_;
  }

 private:
  std::mutex lock_;
  std::condition_variable allSent_;
  std::vector<Clock::time_point> times_;
};

void BM_SyncPeriodError(benchmark::State& state) {
  setenv("OSTREL_SLOT7", "sim:untimed", 1);
  const std::int32_t port = uart_Open("");
  if (Ostrel_MasterInit(kSlot, port, 0, 7, 1) != OSTREL_OK) return state.SkipWithError("the master did not start");
  can::SimulatedBus* wire = library::simulatedNetwork(kSlot).wire;
  if (!wire) return state.SkipWithError("the slot has no simulated wire");
  for (auto _ : state) {
    SyncTimes times;
    std::unique_ptr<can::SimulatedEndpoint> ear = wire->attach();
    ear->setReceiver(&times);
    if (Ostrel_SyncSend(kSlot, kSyncId, kPeriod_ms, kTransmissions, 1) != OSTREL_OK)
      return state.SkipWithError("Send SYNC failed");
    const std::vector<Clock::time_point> sent = times.wait();
    ear->setReceiver(nullptr);
    if (sent.size() < kTransmissions) return state.SkipWithError("not every SYNC went out");
    std::vector<double> errors;
    for (std::size_t k = 0; k < sent.size(); ++k) {
      const Clock::time_point ideal = sent.front() + std::chrono::milliseconds(kPeriod_ms) * k;
      errors.push_back(std::abs(std::chrono::duration<double, std::micro>(sent[k] - ideal).count()));
    }
    std::sort(errors.begin(), errors.end());
    state.counters["sync.period_error_us_p99_10ms"] = errors[errors.size() * 99 / 100];
    state.counters["sync.period_error_us_max_10ms"] = errors.back();
  }
  Ostrel_MasterShutdown(kSlot);
  uart_Close(port);
}
BENCHMARK(BM_SyncPeriodError)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
