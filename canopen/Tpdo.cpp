/*
 * Transmits one PDO whose bytes the mapper packs from the object dictionary, in the mode its
 * transmission type selects. configure checks the settings, compiles the mapping, subscribes for
 * remote requests and arms the event timer. Triggers, SYNCs, remote frames and both timers all
 * lead to transmit, which records the bytes sent and opens the inhibit window. Within that window
 * the inhibit timer holds back at most one event and sends it when the window ends.
 */
#include "canopen/Tpdo.h"

#include <optional>

namespace ostrel::canopen {
namespace {

// For example, type 0 sends on the SYNC after a trigger, 5 sends on every fifth SYNC, 252 samples
// at each SYNC and sends on request, and 254 or 255 sends on events.
constexpr std::optional<TpdoMode> modeOf(std::uint8_t type) {
  if (type == 0) return TpdoMode::SyncAcyclic;
  if (type <= 240) return TpdoMode::SyncCyclic;
  if (type == 252) return TpdoMode::SyncRtrOnly;
  if (type == 253) return TpdoMode::RtrOnly;
  if (type >= 254) return TpdoMode::EventDriven;
  return std::nullopt;  // 241..251 are reserved
}

}  // namespace

Tpdo::Tpdo(Engine& engine, ObjectDictionary& od, const PdoConfig& config)
    : engine_(engine),
      od_(od),
      inhibitTimer_(engine.timers(), [this](Micros now) { onInhibitEnd(now); }),
      eventTimer_(engine.timers(), [this](Micros now) { onEventTimer(now); }) {
  configure(config);
}

Tpdo::~Tpdo() { engine_.unsubscribe(*this); }

void Tpdo::disable() {
  engine_.unsubscribe(*this);
  inhibitTimer_.cancel();
  eventTimer_.cancel();
  enabled_ = false;
  eventPending_ = false;
  hasSample_ = false;
  hasSent_ = false;
}

SdoAbort Tpdo::configure(const PdoConfig& config) {
  // Disabling first means a refused configuration leaves the PDO off, unsubscribed and with no
  // timer armed.
  disable();
  status_ = SdoAbort::None;
  // A configuration that is not valid leaves the PDO disabled but reports no error.
  if (!config.valid()) return status_;
  const std::optional<TpdoMode> mode = modeOf(config.transmissionType);
  status_ = mode ? checkPdoCobId(config.cobId) : SdoAbort::InvalidValue;
  if (status_ == SdoAbort::None) status_ = mapper_.compile(od_, config.mapping, PdoDirection::Transmit);
  if (status_ != SdoAbort::None) return status_;
  mode_ = *mode;
  canId_ = config.canId();
  rtrAllowed_ = config.rtrAllowed();
  // The time is counted in 100 µs units, so 10 becomes 1000 µs.
  inhibit_ = Micros{std::int64_t{config.inhibitTime_100us} * 100};
  eventPeriod_ = fromMillis(config.eventTimer_ms);
  // The first event after configuring is never held back.
  nextAllowed_ = Micros{0};
  syncPeriod_ = mode_ == TpdoMode::SyncCyclic ? config.transmissionType : 0;
  syncStart_ = config.syncStart;
  resetSyncState();
  enabled_ = true;
  // Subscribed for remote requests, whether answered or counted as refused.
  engine_.subscribe(canId_, *this);
  if (mode_ == TpdoMode::EventDriven && eventPeriod_ != Micros{0}) eventTimer_.arm(engine_.now() + eventPeriod_);
  return status_;
}

void Tpdo::resetSyncState() {
  syncsCounted_ = 0;
  waitingForStart_ = syncStart_ != 0;
}

void Tpdo::onSyncStopped() {
  // Cyclic counting starts afresh with the SYNCs heard next; an event waiting for a SYNC is dropped.
  resetSyncState();
  if (mode_ == TpdoMode::SyncAcyclic) eventPending_ = false;
}

void Tpdo::trigger() {
  if (!enabled_ || !operational()) return;
  // In SyncAcyclic the event only waits for the next SYNC; the RTR-only and cyclic modes ignore
  // triggers.
  if (mode_ == TpdoMode::SyncAcyclic) eventPending_ = true;
  if (mode_ == TpdoMode::EventDriven) event(engine_.now());
}

void Tpdo::triggerOnChange() {
  // Before the first transmission there is nothing to compare with, so it always triggers.
  if (hasSent_ && mapper_.pack() == lastSent_) return;
  trigger();
}

void Tpdo::event(Micros now) {
  if (now >= nextAllowed_) {
    transmit(mapper_.pack(), now);
    return;
  }
  // Events inside the window merge into one, sent with the data packed when the window ends.
  if (eventPending_) return;
  ++counters_.heldBack;
  eventPending_ = true;
  inhibitTimer_.arm(nextAllowed_);
}

void Tpdo::onInhibitEnd(Micros now) {
  if (!eventPending_) return;
  eventPending_ = false;
  if (operational()) transmit(mapper_.pack(), now);
}

void Tpdo::onEventTimer(Micros now) {
  eventTimer_.arm(now + eventPeriod_);  // keeps ticking while not Operational; a transmission restarts it
  if (operational()) event(now);
}

void Tpdo::onSync(std::uint8_t counter, Micros now) {
  if (!enabled_) return;
  if (!operational()) {
    // A SYNC heard while not Operational resets cyclic counting, so counting starts again when the
    // node becomes Operational.
    onSyncStopped();
    return;
  }
  switch (mode_) {
    case TpdoMode::SyncAcyclic:
      if (!eventPending_) return;
      eventPending_ = false;
      transmit(mapper_.pack(), now);
      return;
    case TpdoMode::SyncCyclic:
      // The start value applies only to SYNCs that carry a counter.
      if (waitingForStart_ && counter != 0) {
        if (counter != syncStart_) return;
        waitingForStart_ = false;
        // Example: type 5 with start value 3. The SYNC with counter 3 sets the count to 4, the
        // increment below makes it 5 and that SYNC transmits; after that, every fifth SYNC does.
        syncsCounted_ = static_cast<std::uint8_t>(syncPeriod_ - 1);
      }
      // Without a start value, the first transmission comes on the syncPeriod_-th SYNC heard.
      if (++syncsCounted_ < syncPeriod_) return;
      syncsCounted_ = 0;
      transmit(mapper_.pack(), now);
      return;
    case TpdoMode::SyncRtrOnly:
      // A remote request then returns this sample; before the first SYNC a request gets no answer.
      sample_ = mapper_.pack();
      hasSample_ = true;
      return;
    case TpdoMode::RtrOnly:
    case TpdoMode::EventDriven: return;
  }
}

void Tpdo::onFrame(const can::Frame& frame, Micros now) {
  if (!frame.remote()) return;  // data on our COB-ID from another node: not ours to handle
  // Refused requests are counted even when not Operational.
  if (!rtrAllowed_) {
    ++counters_.rtrRefused;
    return;
  }
  if (!operational()) return;
  if (mode_ == TpdoMode::SyncRtrOnly) {
    if (hasSample_) transmit(sample_, now);
    return;
  }
  transmit(mapper_.pack(), now);
}

void Tpdo::transmit(const PdoBytes& data, Micros now) {
  // PDO (CiA 301): bytes 0..n-1 = the mapped objects in mapping order, packed from bit 0, LSB first.
  if (engine_.send(can::Frame::fromParts(canId_, data, mapper_.frameBytes()))) ++counters_.sent;
  lastSent_ = data;
  hasSent_ = true;
  nextAllowed_ = now + inhibit_;
  // Each transmission restarts the event period, so the timer fires only after eventPeriod_
  // without any other transmission.
  if (mode_ == TpdoMode::EventDriven && eventPeriod_ != Micros{0}) eventTimer_.arm(now + eventPeriod_);
}

}  // namespace ostrel::canopen
