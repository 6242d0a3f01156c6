/*
 * Sends SYNC frames from a timer on the grid start + k·period. Each tick works out from the
 * elapsed time which k is due, so late timer calls neither drift nor send a burst. A tick sends
 * one frame unless the engine is Stopped, feeds it back to the local listeners and advances the
 * counter. It also updates the late and skipped tallies and re-arms for the next k, until a
 * counted run ends.
 */
#include "canopen/SyncProducer.h"

#include <algorithm>

namespace ostrel::canopen {

SyncProducer::Error SyncProducer::check(const Config& config) {
  if (config.period <= Micros{0}) return Error::InvalidPeriod;
  if (config.cobId > can::kMaxId) return Error::InvalidCobId;
  if (config.counterOverflow == 1 || config.counterOverflow > 240) return Error::InvalidCounterOverflow;
  return Error::None;
}

SyncProducer::SyncProducer(Engine& engine, const Config& config)
    : engine_(engine), config_(config), timer_(engine.timers(), [this](Micros now) { onTick(now); }) {}

SyncProducer::Error SyncProducer::start() {
  // Cancelling first means that a refused configuration leaves the producer stopped, and that a
  // restart drops the old schedule.
  timer_.cancel();
  if (const Error e = check(config_); e != Error::None) return e;
  start_ = engine_.now();
  tick_ = 0;
  sent_ = 0;
  late_ = 0;
  skipped_ = 0;
  counter_ = 1;
  timer_.arm(start_);
  return Error::None;
}

void SyncProducer::stop() { timer_.cancel(); }

void SyncProducer::onTick(Micros now) {
  const std::int64_t period = config_.period.count();
  const std::int64_t elapsed = (now - start_).count();
  // The frame goes out for the latest period due; the periods before it since the last go without.
  const std::int64_t due = std::max(tick_, elapsed / period);
  const std::int64_t passedOver = due - tick_;
  tick_ = due + 1;
  // While Stopped, nothing is sent and the counter stays put, but tick_ still advances, so sending
  // resumes on the grid.
  if (engine_.nmtState() != NmtState::Stopped) {
    const std::uint64_t missedBefore = late_ + skipped_;
    skipped_ += static_cast<std::uint64_t>(passedOver);
    if (elapsed - due * period > period / 10) ++late_;
    // SYNC (CiA 301): no data, or byte 0 = counter 1..overflow value.
    const std::uint8_t length = config_.counterOverflow != 0 ? 1 : 0;
    const can::Frame frame = can::Frame::fromParts(config_.cobId, {counter_}, length);
    if (engine_.send(frame)) engine_.hearOwn(frame);
    // With counterOverflow 3 the bytes run 1, 2, 3, 1; with 0 the counter stays 1 and is never
    // sent.
    counter_ = counter_ >= config_.counterOverflow ? 1 : static_cast<std::uint8_t>(counter_ + 1);
    ++sent_;
    if (late_ + skipped_ != missedBefore && onMiss_) onMiss_(*this);
    // Returning without re-arming ends the run, so running() turns false.
    if (config_.count != 0 && sent_ == config_.count) return;
  }
  timer_.arm(start_ + Micros{tick_ * period});
}

}  // namespace ostrel::canopen
