#pragma once
// Error control of one remote node, as its NMT master sees it: the node's boot-up and NMT
// state from its heartbeats (consumer) or from node guarding, and the loss of either.
//
// Heartbeat: every heartbeat or boot-up on 0x700 + node refreshes the node; once one has been heard,
// silence for the consumer time is reported as HeartbeatLost (once) until the node is heard
// again. Guarding: an RTR on 0x700 + node every guard time; the answer's toggle bit must
// alternate (0 first); no valid answer within the life time (guard time x life time factor)
// is reported as GuardingLost (once) until the node answers again. A loss stays reported
// across reconfiguration until the node is heard again (then Resumed).

#include <cstdint>
#include <functional>
#include <optional>

#include "canopen/Engine.h"
#include "canopen/MemberListener.h"

namespace ostrel::canopen {

enum class SupervisionEvent : std::uint8_t {
  BootUp,        // the node sent its boot-up message
  StateChanged,  // a heartbeat or guarding answer carried another state
  HeartbeatLost,
  GuardingLost,
  ToggleError,  // a guarding answer repeated the toggle bit
  Resumed,      // heard again after a loss
};

// Runs on the engine's thread and must not outlive the engine. The hook runs on that thread
// too; it may stop, reconfigure or destroy this supervisor.
class NodeSupervisor {
 public:
  using EventHook = std::function<void(std::uint8_t nodeId, SupervisionEvent event, Micros now)>;

  NodeSupervisor(Engine& engine, std::uint8_t nodeId, EventHook hook = {});
  ~NodeSupervisor();
  NodeSupervisor(const NodeSupervisor&) = delete;
  NodeSupervisor& operator=(const NodeSupervisor&) = delete;

  // Heartbeat consumer with the given consumer time; 0 only tracks the states.
  void superviseHeartbeat(Micros consumerTime);
  // Node guarding: an RTR every guard time. A guard time or life time factor of 0 stops
  // supervising, as in CiA 301. A listening engine sends no RTR and so expects no answer.
  void superviseGuarding(Micros guardTime, std::uint8_t lifeTimeFactor);
  // Stops supervising; states already heard are kept.
  void stop();

  std::uint8_t nodeId() const { return nodeId_; }
  // The last state heard (Initialising = the boot-up message); nullopt while nothing was heard.
  std::optional<NmtState> state() const { return state_; }
  bool lost() const { return lost_; }
  std::uint32_t toggleErrors() const { return toggleErrors_; }

 private:
  enum class Mode : std::uint8_t { Off, Heartbeat, Guarding };

  void onFrame(const can::Frame& frame, Micros now);
  void onHeartbeat(NmtState state, Micros now);
  void onGuardAnswer(std::uint8_t byte, Micros now);
  void onTimer(Micros now);
  void note(NmtState state, Micros now);
  // False when the hook destroyed this supervisor: the caller must return at once.
  bool report(SupervisionEvent event, Micros now);

  Engine& engine_;
  std::uint8_t nodeId_;
  EventHook hook_;
  MemberListener<NodeSupervisor, &NodeSupervisor::onFrame> listener_{engine_, *this};
  Timer timer_;
  Mode mode_ = Mode::Off;
  Micros period_{0};    // heartbeat: consumer time; guarding: guard time
  Micros lifeTime_{0};  // guarding only
  Micros lastHeard_{0};
  std::optional<NmtState> state_;
  bool lost_ = false;
  bool expectToggle_ = false;
  bool guardOutstanding_ = false;  // our RTR awaits its answer
  std::uint32_t toggleErrors_ = 0;
  bool* destroyedFlag_ = nullptr;  // set while a hook runs
};

}  // namespace ostrel::canopen
