/*
 * Sends EMCY frames no closer together than the inhibit time. send transmits at once when nothing
 * is queued and nextAllowed_ has passed. Otherwise it appends to the ring queue_ (head_ and
 * queued_) and arms timer_ for nextAllowed_. Each time the timer fires, onInhibitEnd sends one
 * queued frame and re-arms while frames remain. transmit is the only step that moves nextAllowed_.
 */
#include "canopen/EmcyProducer.h"

#include <algorithm>

namespace ostrel::canopen {

EmcyProducer::EmcyProducer(Engine& engine, std::uint16_t cobId)
    : engine_(engine),
      timer_(engine.timers(), [this](Micros now) { onInhibitEnd(now); }),
      cobId_(cobId & can::kMaxId) {}

bool EmcyProducer::send(std::uint16_t errorCode, std::uint8_t errorRegister,
                        const EmcyManufacturerBytes& manufacturer) {
  if (engine_.nmtState() == NmtState::Stopped) {
    ++dropped_;
    return false;
  }
  // EMCY: byte 0-1 error code (LE), byte 2 error register, byte 3-7 manufacturer-specific.
  const can::Frame frame = can::Frame::fromParts(
      cobId_, {static_cast<std::uint8_t>(errorCode), static_cast<std::uint8_t>(errorCode >> 8), errorRegister,
               manufacturer[0], manufacturer[1], manufacturer[2], manufacturer[3], manufacturer[4]});
  const Micros now = engine_.now();
  // Sending directly only when the queue is empty keeps a new frame from overtaking queued ones.
  if (queued_ == 0 && now >= nextAllowed_) {
    transmit(frame, now);
    return true;
  }
  if (queued_ == kQueueDepth) {
    ++dropped_;
    return false;
  }
  // Ring index: with head_ 6 and queued_ 3, the frame goes to slot 1.
  queue_[(head_ + queued_) % kQueueDepth] = frame;
  ++queued_;
  // An already armed timer will reach this frame in turn, so it is armed only when idle.
  if (!timer_.armed()) timer_.arm(nextAllowed_);
  return true;
}

void EmcyProducer::transmit(const can::Frame& frame, Micros now) {
  engine_.send(frame);
  nextAllowed_ = now + inhibit_;
}

void EmcyProducer::onInhibitEnd(Micros now) {
  if (queued_ == 0) return;
  const can::Frame frame = queue_[head_];
  head_ = (head_ + 1) % kQueueDepth;
  --queued_;
  // The NMT state is checked again when the frame leaves. A frame that can no longer go out still
  // leaves the queue and is counted as dropped.
  if (engine_.nmtState() == NmtState::Stopped) {
    ++dropped_;
  } else {
    transmit(frame, now);
  }
  // After a drop, nextAllowed_ may lie in the past, so the next try is no earlier than now.
  if (queued_ != 0) timer_.arm(std::max(nextAllowed_, now));
}

}  // namespace ostrel::canopen
