// platform.wake_late_us_p99_1ms: how late the machine itself wakes a timing thread, with none of
// our code in the way: a thread scheduled as an engine's thread is (can/TimingThread.h) sleeps to
// an absolute time every 1 ms, 10,000 times. No SYNC can be more punctual than this without a
// spin; platform.wakes_over_1ms counts the wake-ups that came a whole period late, which a SYNC
// producer at 1 ms can only skip. Read the sync.* figures beside these.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "can/TimingThread.h"

namespace {

constexpr std::int64_t kPeriod_ns = 1'000'000;
constexpr int kWakeUps = 10'000;

std::int64_t nanos(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

timespec at(std::int64_t ns) {
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Lateness of each wake-up in microseconds, sorted.
std::vector<std::int64_t> measureWakeUps() {
  std::vector<std::int64_t> late;
  late.reserve(kWakeUps);
  std::thread sleeper([&] {
    ostrel::can::becomeTimingThread("ostrel-bench");
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t due = nanos(now);
    for (int i = 0; i < kWakeUps; ++i) {
      due += kPeriod_ns;
      const timespec deadline = at(due);
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
      clock_gettime(CLOCK_MONOTONIC, &now);
      late.push_back((nanos(now) - due) / 1000);
    }
  });
  sleeper.join();
  std::sort(late.begin(), late.end());
  return late;
}

void BM_PlatformWakeLateness(benchmark::State& state) {
  std::vector<std::int64_t> late;
  for (auto _ : state) late = measureWakeUps();
  state.counters["platform.wake_late_us_p99_1ms"] = static_cast<double>(late[late.size() * 99 / 100]);
  state.counters["platform.wakes_over_1ms"] =
      static_cast<double>(std::count_if(late.begin(), late.end(), [](std::int64_t us) { return us > 1000; }));
}
BENCHMARK(BM_PlatformWakeLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
