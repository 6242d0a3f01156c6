#include "canopen/NmtSlave.h"

namespace ostrel::canopen {

NmtSlave::NmtSlave(Engine& engine, std::uint8_t nodeId)
    : engine_(engine), nodeId_(nodeId), heartbeat_(engine.timers(), [this](Micros now) { sendHeartbeat(now); }) {
  engine_.setNmtState(NmtState::Initialising);
  nmtListener_.listen(0x000);
  guardListener_.listen(errorControlCobId(nodeId_));
}

void NmtSlave::boot() {
  enter(NmtState::Initialising);
  guardToggle_ = false;
  // CiA 301 boot-up: COB-ID 0x700 + node ID, one byte 0x00.
  engine_.send(can::Frame::fromParts(errorControlCobId(nodeId_), {0x00}, 1));
  enter(NmtState::PreOperational);
  if (heartbeatPeriod_.count() > 0) heartbeat_.arm(engine_.now() + heartbeatPeriod_);
}

void NmtSlave::setHeartbeatPeriod(std::uint16_t period_ms) {
  heartbeatPeriod_ = fromMillis(period_ms);
  if (period_ms == 0) {
    heartbeat_.cancel();
  } else if (engine_.nmtState() != NmtState::Initialising) {
    heartbeat_.arm(engine_.now() + heartbeatPeriod_);
  }
}

void NmtSlave::enter(NmtState state) {
  if (engine_.nmtState() == state) return;
  engine_.setNmtState(state);
  if (stateHook_) stateHook_(state);
}

void NmtSlave::onNmt(const can::Frame& frame, Micros) {
  // CiA 301 NMT module control: byte 0 command specifier, byte 1 node ID (0 = all nodes).
  // Before its boot-up a node is Initialising and takes no commands.
  if (frame.remote() || frame.size() < 2 || engine_.nmtState() == NmtState::Initialising) return;
  if (frame[1] != 0 && frame[1] != nodeId_) return;
  switch (static_cast<NmtCommand>(frame[0])) {
    case NmtCommand::Start: enter(NmtState::Operational); break;
    case NmtCommand::Stop: enter(NmtState::Stopped); break;
    case NmtCommand::EnterPreOperational: enter(NmtState::PreOperational); break;
    case NmtCommand::ResetNode:
    case NmtCommand::ResetCommunication:
      enter(NmtState::Initialising);
      if (resetHook_) resetHook_(static_cast<NmtCommand>(frame[0]));
      boot();
      break;
    default: break;  // unknown specifiers are ignored, as CiA 301 gives no answer to NMT
  }
}

void NmtSlave::onGuardRequest(const can::Frame& frame, Micros) {
  // CiA 301 node guarding: an RTR on 0x700 + node ID is answered with one byte,
  // bit 7 the toggle bit (0 on the first answer after boot-up), bits 0..6 the state.
  if (!frame.remote() || engine_.nmtState() == NmtState::Initialising) return;
  const auto state = static_cast<std::uint8_t>(engine_.nmtState());
  engine_.send(can::Frame::fromParts(errorControlCobId(nodeId_),
                                     {static_cast<std::uint8_t>(state | (guardToggle_ ? 0x80 : 0x00))}, 1));
  guardToggle_ = !guardToggle_;
}

void NmtSlave::sendHeartbeat(Micros now) {
  // Heartbeats keep to their grid (due + k * period), however late this call runs.
  const Micros due = heartbeat_.due();
  heartbeat_.arm(due + heartbeatPeriod_ * ((now - due) / heartbeatPeriod_ + 1));
  // CiA 301 heartbeat: COB-ID 0x700 + node ID, one byte with the state.
  engine_.send(can::Frame::fromParts(errorControlCobId(nodeId_), {static_cast<std::uint8_t>(engine_.nmtState())}, 1));
}

}  // namespace ostrel::canopen
