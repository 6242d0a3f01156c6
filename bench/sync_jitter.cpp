// SYNC timing in real time: a producer on the executor thread, each frame stamped as the
// executor hands it to the bus, compared with the producer's ideal grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <mutex>
#include <vector>

#include "canopen/SyncProducer.h"
#include "runtime/EngineThread.h"

namespace ostrel::canopen {
namespace {

using runtime::EngineThread;

using namespace std::chrono_literals;

// A bus that only records when each frame was sent, on the executor's clock.
class StampingBus final : public can::Bus {
 public:
  bool send(const can::Frame&) override {
    std::lock_guard lock(mutex_);
    sent_.push_back(executor_->now());
    if (sent_.size() == expected_) done_.set_value();
    return true;
  }
  void setReceiver(can::BusReceiver*) override {}
  can::BusState state() const override { return can::BusState::Connected; }

  void expect(const EngineThread& executor, std::size_t frames) {
    executor_ = &executor;
    expected_ = frames;
    // Grown and touched in advance: the stamps' own page faults are no part of the engine's timing.
    sent_.resize(frames);
    sent_.clear();
  }
  std::future<void> finished() { return done_.get_future(); }
  std::vector<Micros> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  std::mutex mutex_;
  const EngineThread* executor_ = nullptr;
  std::size_t expected_ = 0;
  std::vector<Micros> sent_;
  std::promise<void> done_;
};

struct JitterResult {
  double p99_us = -1;        // -1: the run did not complete
  std::int64_t skipped = 0;  // periods the executor missed altogether (not sent late in a burst)
};

// p99 of |actual - ideal| over `frames` SYNCs at `period`. A SYNC's ideal time is the period slot
// it was sent for: the producer keeps to start + k*period and skips a slot it missed entirely,
// so slots are followed as it follows them and the skips are reported beside the figure.
JitterResult syncJitter(Micros period, std::uint32_t frames, Micros spinMargin) {
  StampingBus bus;
  EngineThread::Options options = runtime::kSlotEngineOptions;
  options.spinMargin = spinMargin;
  EngineThread executor(bus, options);
  bus.expect(executor, frames);
  auto finished = bus.finished();
  std::unique_ptr<SyncProducer> producer;
  const Micros start = executor.call([&] {
    producer =
        std::make_unique<SyncProducer>(executor.engine(), SyncProducer::Config{.period = period, .count = frames});
    producer->start();
    return executor.engine().now();
  });
  if (finished.wait_for(period * frames + 10s) != std::future_status::ready) return {};
  const std::vector<Micros> sent = bus.sent();
  const bool finishedCount = executor.call([&] { return producer->remaining() == 0 && producer->sent() == frames; });
  executor.call([&] { producer.reset(); });
  if (!finishedCount || sent.size() != frames) return {};
  std::vector<double> deviation;
  deviation.reserve(frames);
  std::int64_t slot = 0;
  for (const Micros t : sent) {
    deviation.push_back(std::abs(static_cast<double>((t - (start + period * slot)).count())));
    slot = std::max(slot + 1, (t - start) / period + 1);
  }
  std::sort(deviation.begin(), deviation.end());
  return {deviation[deviation.size() * 99 / 100], slot - static_cast<std::int64_t>(frames)};
}

void BM_SyncJitter1ms(benchmark::State& state) {
  JitterResult result;
  for (auto _ : state) result = syncJitter(1ms, 10000, Micros{state.range(0)});
  if (result.p99_us < 0) {
    state.SkipWithError("the producer did not send its 10,000 SYNC frames");
    return;
  }
  // The named figures are a slot's engine's (real-time scheduling where permitted, OSTREL_REALTIME=off
  // for without); the other argument shows the trade-off.
  if (Micros{state.range(0)} == runtime::kSlotEngineOptions.spinMargin) {
    state.counters["sync.jitter_us_p99_1ms"] = result.p99_us;
    state.counters["sync.skipped_periods_1ms"] = static_cast<double>(result.skipped);
  }
  state.counters["p99_us"] = result.p99_us;
  state.counters["skipped"] = static_cast<double>(result.skipped);
}
BENCHMARK(BM_SyncJitter1ms)->ArgName("spin_us")->Arg(0)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrel::canopen
