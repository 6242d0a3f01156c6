// sync.period_error_us_p99_10ms: the master's cyclic SYNC in real time, as Metronome's Send SYNC
// starts it: 1,000 transmissions 10 ms apart, each timed as it goes out on the slot's simulated
// wire (without bit timing). Each SYNC is measured against its own slot on the grid (the nearest
// multiple of 10 ms after the first, shifted to the least late of them), so one lost period costs nothing to the
// SYNCs after it: the figure is the 99th percentile of those distances, and the periods of the
// grid that went without a SYNC are counted apart (sync.skipped_periods_10ms), as are periods
// that got more than one (sync.extra_syncs_10ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/LibrarySlot.h"
#include "can/SimulatedBus.h"
#include "ostrel/Ostrel.h"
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
  // Grown and touched in advance: the engine thread, which delivers, takes no page fault of ours.
  SyncTimes() {
    times_.resize(kTransmissions);
    times_.clear();
  }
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
  const bench::LibrarySlot started(kSlot, "sim:untimed", 7);
  if (!started.ok()) return state.SkipWithError("the master did not start");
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
    constexpr double kPeriod_us = kPeriod_ms * 1000.0;
    std::vector<double> errors;
    std::vector<long long> slots;
    for (const Clock::time_point at : sent) {
      const double since_us = std::chrono::duration<double, std::micro>(at - sent.front()).count();
      const long long slot = std::llround(since_us / kPeriod_us);
      slots.push_back(slot);
      errors.push_back(since_us - static_cast<double>(slot) * kPeriod_us);
    }
    // A SYNC is never early, so the least late of them is on the grid: a first SYNC that was late
    // itself does not make every later one look late by as much.
    const double onGrid = *std::min_element(errors.begin(), errors.end());
    for (double& error : errors) error -= onGrid;
    const auto distinct = static_cast<double>(std::unique(slots.begin(), slots.end()) - slots.begin());
    std::sort(errors.begin(), errors.end());
    state.counters["sync.period_error_us_p99_10ms"] = errors[errors.size() * 99 / 100];
    state.counters["sync.period_error_us_max_10ms"] = errors.back();
    state.counters["sync.skipped_periods_10ms"] = static_cast<double>(slots.back() + 1) - distinct;
    state.counters["sync.extra_syncs_10ms"] = static_cast<double>(sent.size()) - distinct;
  }
}
BENCHMARK(BM_SyncPeriodError)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
