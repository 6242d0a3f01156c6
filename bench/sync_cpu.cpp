// sync.cpu_percent_10ms: what a process costs its machine while its slot produces SYNC every
// 10 ms, as Metronome's Send SYNC starts it: slot 0 on the simulated network at the dialogs' first
// bit rate (10 kbit/s), the process's CPU time over 10 s of wall time in percent of one core.
// sync.cpu_percent_idle is the same process without the SYNC, so the SYNC's own cost is the
// difference. The slot runs for a second before the window opens, so its start (the simulated
// devices booting) falls in neither.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <thread>

#include "bench/LibrarySlot.h"
#include "ostrel/Ostrel.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kSlot = 0;
constexpr std::uint8_t kBitRate10k = 0;
constexpr std::uint16_t kSyncId = 0x80;
constexpr std::uint16_t kPeriod_ms = 10;
constexpr auto kSettle = 1s;
constexpr auto kWindow = 10s;

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The process's CPU time over the window, in percent of one core.
double cpuPercentOverWindow() {
  const double cpuBefore = processCpuSeconds();
  const auto begin = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kWindow);
  const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return 100.0 * (processCpuSeconds() - cpuBefore) / wall_s;
}

// The producer is still in the slot's table, endless, at its period.
bool stillProducing() {
  std::uint16_t ids[OSTREL_SYNC_TABLE]{}, periods_ms[OSTREL_SYNC_TABLE]{};
  std::uint32_t remaining[OSTREL_SYNC_TABLE]{};
  if (Ostrel_SyncListGet(kSlot, ids, periods_ms, remaining, 1) != OSTREL_OK) return false;
  const auto at = static_cast<std::size_t>(std::find(ids, ids + OSTREL_SYNC_TABLE, kSyncId) - ids);
  return at < OSTREL_SYNC_TABLE && periods_ms[at] == kPeriod_ms && remaining[at] == 0;
}

void slotCpu(benchmark::State& state, bool withSync, const char* figure) {
  ostrel::bench::LibrarySlot slot(kSlot, "sim", kBitRate10k);
  if (!slot.ok()) return state.SkipWithError("the master did not start");
  if (withSync && Ostrel_SyncSend(kSlot, kSyncId, kPeriod_ms, 0, 1) != OSTREL_OK)
    return state.SkipWithError("Send SYNC failed");
  std::this_thread::sleep_for(kSettle);
  for (auto _ : state) state.counters[figure] = cpuPercentOverWindow();
  if (withSync && !stillProducing()) state.SkipWithError("the SYNC producer stopped");
}

void BM_SyncCpu10ms(benchmark::State& state) { slotCpu(state, true, "sync.cpu_percent_10ms"); }
BENCHMARK(BM_SyncCpu10ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_IdleSlotCpu(benchmark::State& state) { slotCpu(state, false, "sync.cpu_percent_idle"); }
BENCHMARK(BM_IdleSlotCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
