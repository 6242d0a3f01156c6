#include "sim/TracePlayer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace ostrel::sim {

namespace {

// An offset this large (about 30 years) is as good as never, and keeps the arithmetic in range.
constexpr double kLongestOffset_us = 1e15;

}  // namespace

std::optional<double> parseReplaySpeed(std::string_view text) {
  double speed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), speed);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(speed) || speed <= 0) return std::nullopt;
  return speed;
}

TracePlayer::TracePlayer(canopen::Engine& engine, std::vector<can::RecordedFrame> frames, double speed)
    : engine_(engine),
      frames_(std::move(frames)),
      speed_(speed),
      start_(engine.now()),
      timer_(engine.timers(), [this](canopen::Micros now) { playDue(now); }) {
  if (!finished()) timer_.arm(start_ + offsetOfNext());
}

canopen::Micros TracePlayer::offsetOfNext() const {
  const auto recorded = static_cast<double>((frames_[next_].at - frames_.front().at).count());
  const double scaled = std::min(recorded / speed_, kLongestOffset_us);
  return std::max(lastOffset_, canopen::Micros{std::llround(scaled)});
}

void TracePlayer::playDue(canopen::Micros now) {
  while (!finished()) {
    const canopen::Micros offset = offsetOfNext();
    if (start_ + offset > now) return timer_.arm(start_ + offset);
    lastOffset_ = offset;
    engine_.send(frames_[next_++].frame);
  }
}

}  // namespace ostrel::sim
