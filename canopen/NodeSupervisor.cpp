#include "canopen/NodeSupervisor.h"

#include <algorithm>
#include <utility>

namespace ostrel::canopen {

NodeSupervisor::NodeSupervisor(Engine& engine, std::uint8_t nodeId, EventHook hook)
    : engine_(engine),
      nodeId_(nodeId),
      hook_(std::move(hook)),
      timer_(engine.timers(), [this](Micros now) { onTimer(now); }) {
  listener_.listen(errorControlCobId(nodeId_));
}

void NodeSupervisor::superviseHeartbeat(Micros consumerTime) {
  mode_ = Mode::Heartbeat;
  period_ = consumerTime;
  guardOutstanding_ = false;
  timer_.cancel();
  // A new consumer time counts from when it is set, so reconfiguring never reports a loss at once.
  if (state_ && period_.count() > 0) timer_.arm(std::max(lastHeard_, engine_.now()) + period_);
}

void NodeSupervisor::superviseGuarding(Micros guardTime, std::uint8_t lifeTimeFactor) {
  // CiA 301: a guard time or life time factor of 0 means the node is not guarded.
  if (guardTime.count() <= 0 || lifeTimeFactor == 0) {
    stop();
    return;
  }
  mode_ = Mode::Guarding;
  period_ = guardTime;
  lifeTime_ = guardTime * lifeTimeFactor;
  expectToggle_ = false;
  guardOutstanding_ = false;
  lastHeard_ = engine_.now();
  timer_.arm(engine_.now());
}

void NodeSupervisor::stop() {
  mode_ = Mode::Off;
  guardOutstanding_ = false;
  timer_.cancel();
}

void NodeSupervisor::onFrame(const can::Frame& frame, Micros now) {
  if (frame.remote() || frame.size() < 1) return;  // guarding requests, ours or another master's
  // While our request is outstanding the frame is its answer; otherwise it is a heartbeat or
  // a boot-up (a listening master hears only those, whatever mode it was given).
  if (guardOutstanding_ && frame[0] != 0x00) {
    onGuardAnswer(frame[0], now);
    return;
  }
  const auto state = nmtStateFromCode(frame[0]);
  if (!state || (frame[0] & 0x80) != 0) return;  // not a heartbeat code
  onHeartbeat(*state, now);
}

void NodeSupervisor::onHeartbeat(NmtState state, Micros now) {
  lastHeard_ = now;
  if (state == NmtState::Initialising) expectToggle_ = false;  // a rebooted node restarts its toggle
  // The deadline is re-armed lazily when the timer fires, so a heartbeat costs no heap work.
  if (mode_ == Mode::Heartbeat && period_.count() > 0 && !timer_.armed()) timer_.arm(now + period_);
  note(state, now);
}

void NodeSupervisor::onGuardAnswer(std::uint8_t byte, Micros now) {
  // CiA 301 guarding answer: bit 7 toggle, bits 0..6 state (never the boot-up code).
  const bool toggle = (byte & 0x80) != 0;
  const auto state = nmtStateFromCode(byte);
  if (!state || *state == NmtState::Initialising) return;
  guardOutstanding_ = false;
  if (toggle != expectToggle_) {
    ++toggleErrors_;
    expectToggle_ = !toggle;  // resynchronise on the node's toggle
    report(SupervisionEvent::ToggleError, now);
    return;
  }
  expectToggle_ = !expectToggle_;
  lastHeard_ = now;
  note(*state, now);
}

// Reports come last on every path: a hook may stop or destroy this supervisor.
void NodeSupervisor::note(NmtState state, Micros now) {
  const bool resumed = lost_;
  const bool changed = !state_ || *state_ != state;
  lost_ = false;
  state_ = state;
  if (resumed && !report(SupervisionEvent::Resumed, now)) return;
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
  // Polls keep to their grid (due + k * guard time), however late this call runs.
  const Micros due = timer_.due();
  timer_.arm(due + period_ * ((now - due) / period_ + 1));
  // CiA 301 guarding request: RTR on 0x700 + node ID, DLC 1. A listening engine sends none,
  // so it cannot expect an answer either.
  if (!engine_.send(can::Frame::fromParts(errorControlCobId(nodeId_), {}, 1, true))) {
    lastHeard_ = now;
    return;
  }
  guardOutstanding_ = true;
  if (!lost_ && now - lastHeard_ >= lifeTime_) {
    lost_ = true;
    report(SupervisionEvent::GuardingLost, now);
  }
}

bool NodeSupervisor::report(SupervisionEvent event, Micros now) {
  if (!hook_) return true;
  bool destroyed = false;
  bool* const outer = std::exchange(destroyedFlag_, &destroyed);
  const EventHook hook = hook_;  // the hook may replace or destroy the one stored here
  hook(nodeId_, event, now);
  if (destroyed) {
    if (outer != nullptr) *outer = true;
    return false;
  }
  destroyedFlag_ = outer;
  return true;
}

NodeSupervisor::~NodeSupervisor() {
  if (destroyedFlag_ != nullptr) *destroyedFlag_ = true;
}

}  // namespace ostrel::canopen
