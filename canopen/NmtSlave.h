#pragma once
// The NMT slave of a device: boot-up, the NMT state machine driven by the master's commands,
// the heartbeat producer and the answers to node guarding.
//
//   Initialising --boot-up--> Pre-operational <--> Operational <--> Stopped
//   reset node / reset communication from any state --> Initialising --> boot-up again
//
// The state is kept in Engine::nmtState() so that the device's other services obey it.
// Runs on the engine's thread and must not outlive the engine; its hooks must not destroy it.

#include <cstdint>
#include <functional>

#include "canopen/Engine.h"
#include "canopen/MemberListener.h"

namespace ostrel::canopen {

class NmtSlave {
 public:
  // Called before the boot-up message of a reset: the application restores its dictionary
  // (reset node) or its communication parameters (reset communication).
  using ResetHook = std::function<void(NmtCommand reset)>;
  using StateHook = std::function<void(NmtState state)>;

  NmtSlave(Engine& engine, std::uint8_t nodeId);
  NmtSlave(const NmtSlave&) = delete;
  NmtSlave& operator=(const NmtSlave&) = delete;

  // Initialising -> boot-up message -> Pre-operational.
  void boot();
  NmtState state() const { return engine_.nmtState(); }
  std::uint8_t nodeId() const { return nodeId_; }

  // Producer heartbeat time (object 0x1017); 0 stops the heartbeat.
  void setHeartbeatPeriod(std::uint16_t period_ms);

  void onReset(ResetHook hook) { resetHook_ = std::move(hook); }
  void onStateChange(StateHook hook) { stateHook_ = std::move(hook); }

 private:
  void onNmt(const can::Frame& frame, Micros now);
  void onGuardRequest(const can::Frame& frame, Micros now);
  void enter(NmtState state);
  void sendHeartbeat(Micros now);

  Engine& engine_;
  std::uint8_t nodeId_;
  MemberListener<NmtSlave, &NmtSlave::onNmt> nmtListener_{engine_, *this};
  MemberListener<NmtSlave, &NmtSlave::onGuardRequest> guardListener_{engine_, *this};
  Timer heartbeat_;
  Micros heartbeatPeriod_{0};
  bool guardToggle_ = false;
  ResetHook resetHook_;
  StateHook stateHook_;
};

}  // namespace ostrel::canopen
