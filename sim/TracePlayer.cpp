/*
 * Plays a trace against the engine's clock. The constructor records the first frame's time and
 * arms the timer at start_. Each firing of playDue sends every frame now due, reading one frame
 * ahead through peek and next. offsetOf turns a recorded time into a delay from start_ that is
 * never below the offset of the last frame sent. finish marks the end and reports any reader error
 * before onFinished_.
 */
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
  // from_chars must consume the whole text, so "2x" is refused, and an empty text is refused too.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // Refuses inf, nan, zero and negative factors.
  if (!std::isfinite(speed) || speed <= 0) return std::nullopt;
  return speed;
}

TracePlayer::TracePlayer(canopen::Engine& engine, std::unique_ptr<can::TraceReader> trace, double speed,
                         Broken onBroken, Finished onFinished)
    : engine_(engine),
      trace_(std::move(trace)),
      speed_(speed),
      onBroken_(std::move(onBroken)),
      onFinished_(std::move(onFinished)),
      start_(engine.now()),
      timer_(engine.timers(), [this](canopen::Micros now) { playDue(now); }) {
  if (const can::RecordedFrame* first = trace_->peek()) {
    first_ = first->at;
    timer_.arm(start_);
  } else {
    // An empty trace finishes inside the constructor.
    finish();
  }
}

canopen::Micros TracePlayer::offsetOf(const can::RecordedFrame& frame) const {
  const auto recorded = static_cast<double>((frame.at - first_).count());
  // For example, a frame recorded 3 s after the first, played at speed 2, gives 3,000,000 / 2 =
  // 1,500,000 µs. The cap keeps llround within range.
  const double scaled = std::min(recorded / speed_, kLongestOffset_us);
  // Taking the max with lastOffset_ sends an earlier-stamped frame right after its predecessor,
  // which keeps the file's order.
  return std::max(lastOffset_, canopen::Micros{std::llround(scaled)});
}

void TracePlayer::playDue(canopen::Micros now) {
  for (std::size_t sent = 0;; ++sent) {
    const can::RecordedFrame* next = trace_->peek();
    if (next == nullptr) return finish();
    const canopen::Micros offset = offsetOf(*next);
    // After 64 sends in one firing, the timer is re-armed at least kPauseWhenBehind ahead, even if
    // the next frame is already due.
    if (sent == kFramesAtOnce) return timer_.arm(std::max(start_ + offset, now + kPauseWhenBehind));
    if (start_ + offset > now) return timer_.arm(start_ + offset);
    // lastOffset_ only advances for frames actually sent.
    lastOffset_ = offset;
    engine_.send(next->frame);
    trace_->next();
    ++played_;
  }
}

void TracePlayer::finish() {
  finished_ = true;
  if (!trace_->error().empty() && onBroken_) onBroken_(trace_->error());
  if (onFinished_) onFinished_();
}

}  // namespace ostrel::sim
