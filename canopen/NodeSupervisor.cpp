#include "canopen/NodeSupervisor.h"

namespace ostrel::canopen {

NodeSupervisor::NodeSupervisor(Engine& engine, std::uint8_t nodeId, EventHook hook)
    : engine_(engine), nodeId_(nodeId), hook_(std::move(hook)), timer_(engine.timers(), [this](Micros now) { onTimer(now); }) {
  listener_.listen(static_cast<std::uint16_t>(0x700 + nodeId_));
}

void NodeSupervisor::superviseHeartbeat(Micros consumerTime) {
  mode_ = Mode::Heartbeat;
  period_ = consumerTime;
  lost_ = false;
  timer_.cancel();
  if (heard_ && period_.count() > 0) timer_.arm(lastHeard_ + period_);
}

void NodeSupervisor::superviseGuarding(Micros guardTime, std::uint8_t lifeTimeFactor) {
  mode_ = Mode::Guarding;
  period_ = guardTime;
  lifeTime_ = guardTime * lifeTimeFactor;
  lost_ = false;
  expectToggle_ = false;
  lastHeard_ = engine_.now();
  timer_.cancel();
  if (period_.count() > 0) onTimer(engine_.now());
}

void NodeSupervisor::stop() {
  mode_ = Mode::Off;
  timer_.cancel();
}

void NodeSupervisor::onFrame(const can::Frame& frame, Micros now) {
  if (frame.remote() || frame.size() < 1) return;  // guarding requests, ours or another master's
  if (mode_ == Mode::Guarding && frame[0] != 0x00) {
    onGuardAnswer(frame[0], now);
    return;
  }
  const auto state = nmtStateFromCode(frame[0]);
  if (!state || (frame[0] & 0x80) != 0) return;  // not a heartbeat code
  onHeartbeat(*state, now);
}

void NodeSupervisor::onHeartbeat(NmtState state, Micros now) {
  lastHeard_ = now;
  heard_ = true;
  if (state == NmtState::Initialising) expectToggle_ = false;  // a rebooted node restarts its toggle
  note(state, now);
  // The deadline is re-armed lazily when the timer fires, so a heartbeat costs no heap work.
  if (mode_ == Mode::Heartbeat && period_.count() > 0 && !timer_.armed()) timer_.arm(now + period_);
}

void NodeSupervisor::onGuardAnswer(std::uint8_t byte, Micros now) {
  // CiA 301 guarding answer: bit 7 toggle, bits 0..6 state.
  const bool toggle = (byte & 0x80) != 0;
  const auto state = nmtStateFromCode(byte);
  if (!state) return;
  if (toggle != expectToggle_) {
    ++toggleErrors_;
    expectToggle_ = !toggle;  // resynchronise on the node's toggle
    report(SupervisionEvent::ToggleError, now);
    return;
  }
  expectToggle_ = !expectToggle_;
  lastHeard_ = now;
  heard_ = true;
  note(*state, now);
}

void NodeSupervisor::note(NmtState state, Micros now) {
  if (lost_) {
    lost_ = false;
    report(SupervisionEvent::Resumed, now);
  }
  const bool changed = !state_ || *state_ != state;
  state_ = state;
  if (state == NmtState::Initialising) {
    report(SupervisionEvent::BootUp, now);
  } else if (changed) {
    report(SupervisionEvent::StateChanged, now);
  }
}

void NodeSupervisor::onTimer(Micros now) {
  if (mode_ == Mode::Heartbeat) {
    if (now < lastHeard_ + period_) {
      timer_.arm(lastHeard_ + period_);
    } else if (!lost_) {
      lost_ = true;
      report(SupervisionEvent::HeartbeatLost, now);
    }
    return;
  }
  if (mode_ != Mode::Guarding) return;
  if (!lost_ && now - lastHeard_ >= lifeTime_) {
    lost_ = true;
    report(SupervisionEvent::GuardingLost, now);
  }
  // CiA 301 guarding request: RTR on 0x700 + node ID, DLC 1.
  engine_.send(can::Frame::fromParts(static_cast<std::uint16_t>(0x700 + nodeId_), {}, 1, true));
  timer_.arm(now + period_);
}

void NodeSupervisor::report(SupervisionEvent event, Micros now) {
  if (hook_) hook_(nodeId_, event, now);
}

}  // namespace ostrel::canopen
