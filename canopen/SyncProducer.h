#pragma once
// A SYNC producer: sends the SYNC frame at exact multiples of its period from the moment it
// was started (the k-th frame is due at start + k·period, so late executor calls cause no
// drift). A period served late is sent at once; periods an executor missed altogether are
// skipped, not sent in a burst. Both are counted: a SYNC is late when it leaves more than a tenth
// of a period after its time.
//
// The counter, when configured, runs 1..counterOverflow and then starts at 1 again. Every
// SYNC sent is also heard by this engine's own listeners, so its synchronous PDOs follow it.
// Nothing is sent while the engine is Stopped (those periods are skipped). Several producers
// may run on one engine.
//
// Runs on the engine's thread; must not outlive the engine.

#include <cstdint>
#include <functional>
#include <utility>

#include "canopen/Engine.h"
#include "canopen/SyncConsumer.h"
#include "canopen/TimerQueue.h"

namespace ostrel::canopen {

class SyncProducer {
 public:
  struct Config {
    std::uint16_t cobId = kDefaultSyncCobId;
    Micros period{0};
    std::uint32_t count = 0;           // frames to send, then stop; 0: until stopped
    std::uint8_t counterOverflow = 0;  // 0: no counter byte; 2..240: counter 1..counterOverflow
  };
  enum class Error : std::uint8_t {
    None,
    InvalidPeriod,           // 0 or negative: would flood the bus
    InvalidCobId,            // above 0x7FF
    InvalidCounterOverflow,  // 1 or above 240 (reserved values)
  };

  static Error check(const Config& config);

  SyncProducer(Engine& engine, const Config& config);
  SyncProducer(const SyncProducer&) = delete;
  SyncProducer& operator=(const SyncProducer&) = delete;

  // Starts (or restarts) at the engine's current time: the first SYNC goes out at the next
  // advance() of the engine. Refuses an invalid configuration and then sends nothing.
  Error start();
  void stop();
  bool running() const { return timer_.armed(); }

  // Frames still to send; 0 once a counted run has finished, and always 0 with count 0.
  std::uint32_t remaining() const { return config_.count == 0 ? 0 : config_.count - sent_; }
  std::uint32_t sent() const { return sent_; }
  // Since the last start: SYNCs sent late, and periods skipped (never sent).
  std::uint64_t late() const { return late_; }
  std::uint64_t skipped() const { return skipped_; }
  // Called after each SYNC that was late or skipped periods, on the engine's thread.
  void onMiss(std::function<void(const SyncProducer&)> hook) { onMiss_ = std::move(hook); }
  const Config& config() const { return config_; }

 private:
  void onTick(Micros now);

  Engine& engine_;
  Config config_;
  Timer timer_;
  Micros start_{0};
  std::int64_t tick_ = 0;  // k of the frame due next
  std::uint32_t sent_ = 0;
  std::uint64_t late_ = 0;
  std::uint64_t skipped_ = 0;
  std::uint8_t counter_ = 1;
  std::function<void(const SyncProducer&)> onMiss_;
};

}  // namespace ostrel::canopen
