#pragma once
// Plays a recorded trace onto a bus from an engine of its own: each frame is sent at its
// recorded time, counted from the trace's first frame and divided by the speed (2 plays twice as
// fast), from the moment the player is made. A frame stamped earlier than the one before it
// follows that one at once: the file's order is kept. Once the last frame is out the player is
// silent.
//
// Threads and lifetime: made, used and destroyed on the engine's thread; must not outlive it.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "can/RecordedFrame.h"
#include "canopen/Engine.h"
#include "canopen/TimerQueue.h"

namespace ostrel::sim {

// The speed of "speed=<factor>" or --speed: a finite number above 0 (0.5, 2, 10); nullopt else.
std::optional<double> parseReplaySpeed(std::string_view text);

class TracePlayer {
 public:
  // speed: above 0, as parseReplaySpeed gives it.
  TracePlayer(canopen::Engine& engine, std::vector<can::RecordedFrame> frames, double speed);
  TracePlayer(const TracePlayer&) = delete;
  TracePlayer& operator=(const TracePlayer&) = delete;

  std::size_t played() const { return next_; }
  bool finished() const { return next_ == frames_.size(); }

 private:
  // When frame `next_` is due, from the start.
  canopen::Micros offsetOfNext() const;
  void playDue(canopen::Micros now);

  canopen::Engine& engine_;
  const std::vector<can::RecordedFrame> frames_;
  const double speed_;
  const canopen::Micros start_;
  std::size_t next_ = 0;
  canopen::Micros lastOffset_{0};
  canopen::Timer timer_;
};

}  // namespace ostrel::sim
