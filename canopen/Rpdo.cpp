/*
 * Implements the receive PDO. configure() always disables first, then checks the transmission
 * type, the COB-ID and the mapping in that order, and subscribes only once all three pass.
 * onFrame() drops remote frames, frames outside Operational and short frames, and feeds the
 * deadline. It then stores the frame for onSync() or applies it at once.
 */
#include "canopen/Rpdo.h"

namespace ostrel::canopen {
namespace {

// Types 241..253 are neither synchronous nor event types, so configure() refuses them.
constexpr bool isSynchronousType(std::uint8_t type) { return type <= 240; }
constexpr bool isEventType(std::uint8_t type) { return type == 254 || type == 255; }

}  // namespace

Rpdo::Rpdo(Engine& engine, ObjectDictionary& od, const PdoConfig& config)
    : engine_(engine), od_(od), deadline_(engine.timers(), [this](Micros now) { onDeadline(now); }) {
  configure(config);
}

Rpdo::~Rpdo() { engine_.unsubscribe(*this); }

void Rpdo::disable() {
  engine_.unsubscribe(*this);
  deadline_.cancel();
  enabled_ = false;
  hasPending_ = false;
}

SdoAbort Rpdo::configure(const PdoConfig& config) {
  // An invalid or failed configuration therefore leaves no subscription, armed timer or pending
  // frame behind.
  disable();
  status_ = SdoAbort::None;
  // Bit 31 set is not an error: the PDO stays disabled with status None.
  if (!config.valid()) return status_;
  const bool knownType = isSynchronousType(config.transmissionType) || isEventType(config.transmissionType);
  status_ = knownType ? checkPdoCobId(config.cobId) : SdoAbort::InvalidValue;
  if (status_ == SdoAbort::None) status_ = mapper_.compile(od_, config.mapping, PdoDirection::Receive);
  if (status_ != SdoAbort::None) return status_;
  synchronous_ = isSynchronousType(config.transmissionType);
  eventTimer_ = fromMillis(config.eventTimer_ms);
  enabled_ = true;
  engine_.subscribe(config.canId(), *this);
  return status_;
}

void Rpdo::onFrame(const can::Frame& frame, Micros now) {
  if (frame.remote()) return;  // a request for data is the producer's to answer
  if (engine_.nmtState() != NmtState::Operational) {
    ++counters_.notOperational;
    return;
  }
  if (frame.size() < mapper_.frameBytes()) {
    ++counters_.lengthErrors;
    if (onLengthError_) onLengthError_(frame.size(), now);
    return;
  }
  if (eventTimer_ != Micros{0}) {
    // The deadline is pushed lazily: the timer re-arms itself from lastReceived_ when it fires.
    lastReceived_ = now;
    if (!deadline_.armed()) deadline_.arm(now + eventTimer_);
  }
  if (synchronous_) {
    // Only the latest frame is kept: a second frame before SYNC replaces the first.
    pending_ = frame.padded();
    hasPending_ = true;
    return;
  }
  apply(frame.padded(), now);
}

void Rpdo::onSync(std::uint8_t /*counter*/, Micros now) {
  if (!hasPending_) return;
  hasPending_ = false;
  // Data received before the node left Operational are not actuated afterwards.
  if (engine_.nmtState() == NmtState::Operational) apply(pending_, now);
}

void Rpdo::apply(const PdoBytes& data, Micros now) {
  mapper_.unpack(data);
  ++counters_.applied;
  if (onApplied_) onApplied_(now);
}

void Rpdo::onDeadline(Micros now) {
  // E.g. event timer 100 ms: a frame at 0 arms 100, a frame at 80 moves lastReceived_, so at 100
  // the timer re-arms for 180.
  if (const Micros due = lastReceived_ + eventTimer_; due > now) {
    deadline_.arm(due);
    return;
  }
  // The timer is not re-armed here, so the hook runs once until onFrame() arms it again.
  if (engine_.nmtState() != NmtState::Operational) return;
  ++counters_.timeouts;
  if (onTimeout_) onTimeout_(now);
}

}  // namespace ostrel::canopen
