#pragma once
// Plays a recorded trace onto a bus from an engine of its own: each frame is sent at its
// recorded time, counted from the trace's first frame and divided by the speed (2 plays twice as
// fast), from the moment the player is made. A frame stamped earlier than the one before it
// follows that one at once: the file's order is kept. The trace is read as it plays, a frame
// ahead, so a file of any size costs the same memory. A player behind its time catches up at most
// 64 frames a millisecond. Once the last frame is out the player is silent and says so once
// through `Finished`; a record that cannot be read ends the playing there, said once through
// `Broken` before `Finished`.
//
// Threads and lifetime: made, used and destroyed on the engine's thread; must not outlive it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "can/TraceReader.h"
#include "canopen/Engine.h"
#include "canopen/TimerQueue.h"

namespace ostrel::sim {

// The speed of "speed=<factor>" or --speed: a finite number above 0 (0.5, 2, 10); nullopt else.
std::optional<double> parseReplaySpeed(std::string_view text);

class TracePlayer {
 public:
  // `why` names the file and the line or byte of the record that could not be read.
  using Broken = std::function<void(const std::string& why)>;
  // On the engine's thread, possibly from the constructor (an empty trace); the player must not
  // be destroyed from inside it.
  using Finished = std::function<void()>;

  // speed: above 0, as parseReplaySpeed gives it.
  TracePlayer(canopen::Engine& engine, std::unique_ptr<can::TraceReader> trace, double speed, Broken onBroken = {},
              Finished onFinished = {});
  TracePlayer(const TracePlayer&) = delete;
  TracePlayer& operator=(const TracePlayer&) = delete;

  std::size_t played() const { return played_; }
  // The trace is over, or broke off.
  bool finished() const { return finished_; }

 private:
  // A player behind its time (a burst stamped alike, a speed the trace cannot be played at) sends
  // this many frames, then pauses: at most 64,000 frames a second, more than a CAN bus carries
  // (about 18,000 at 1 Mbit/s), and meanwhile its engine's real-time thread leaves the processor
  // to the other threads, the caller that stops it among them. None overflows the wire's
  // transmit queue (can::SimulatedBus::kDefaultTransmitDepth).
  static constexpr std::size_t kFramesAtOnce = 64;
  static constexpr canopen::Micros kPauseWhenBehind{1'000};

  // When `frame` is due, from the start.
  canopen::Micros offsetOf(const can::RecordedFrame& frame) const;
  void playDue(canopen::Micros now);
  void finish();

  canopen::Engine& engine_;
  const std::unique_ptr<can::TraceReader> trace_;
  const double speed_;
  const Broken onBroken_;
  const Finished onFinished_;
  const canopen::Micros start_;
  std::chrono::microseconds first_{0};  // the first frame's recorded time
  std::size_t played_ = 0;
  bool finished_ = false;
  canopen::Micros lastOffset_{0};
  canopen::Timer timer_;
};

}  // namespace ostrel::sim
