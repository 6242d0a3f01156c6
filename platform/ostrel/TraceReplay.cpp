/*
 * Builds a Player, made of the trace player and a listener on every COB-ID, on an engine the host
 * adds for the replay, and destroys it on that same engine, both through host_.runOn. The player
 * reports a record it cannot read through onBroken, and the listener calls onSent for each frame
 * it hears. Player's lambdas refer back to this TraceReplay, so player_ is reset before the other
 * members go.
 */
#include "platform/ostrel/TraceReplay.h"

#include "canopen/EveryCobIdListener.h"
#include "log/Categories.h"
#include "platform/ostrel/LastError.h"
#include "sim/TracePlayer.h"

namespace ostrel::library {

// The player, and an ear on every COB-ID: only the slot sends on the replay's wire.
struct TraceReplay::Player {
  Player(canopen::Engine& engine, TraceReplay& replay, ReplaySource source)
      : player(engine, std::move(source.trace), source.speed,
               [&replay](const std::string& why) { replay.onBroken(why); }),
        ears(engine, [&replay](const can::Frame&, canopen::Micros) { replay.onSent(); }) {}

  sim::TracePlayer player;
  canopen::EveryCobIdListener ears;
};

TraceReplay::TraceReplay(runtime::EngineHost& host, ReplaySource source)
    : host_(host), engine_(host.addEngine()), slot_(source.slot), path_(source.path) {
  host_.runOn(engine_,
              [&](canopen::Engine& engine) { player_ = std::make_unique<Player>(engine, *this, std::move(source)); });
}

TraceReplay::~TraceReplay() {
  // Player was built on the engine's context, so it is torn down there as well, before path_ and
  // saidDropped_ are destroyed.
  host_.runOn(engine_, [&](canopen::Engine&) { player_.reset(); });
}

void TraceReplay::onSent() {
  // exchange hands back the earlier value, so only the first frame heard logs the warning,
  // whichever thread makes the call.
  if (!saidDropped_.exchange(true, std::memory_order_relaxed))
    qCWarning(lcLibrary, "replay: the bus only plays %s; frames sent are dropped", path_.c_str());
}

void TraceReplay::onBroken(const std::string& why) {
  // The reason is kept as the slot's last failure with BusUnavailable and prefixed with the slot
  // number.
  keepFailure(lcLibrary, slot_, ResultCode::BusUnavailable,
              "slot " + std::to_string(slot_) + "'s replay stops: " + why);
}

}  // namespace ostrel::library
