#include "platform/ostrel/TraceReplay.h"

#include "log/Categories.h"
#include "sim/TracePlayer.h"

namespace ostrel::library {

namespace {
constexpr std::size_t kCobIds = can::kMaxId + 1;
}

// The player, and an ear on every COB-ID: only the slot sends on the replay's wire.
struct TraceReplay::Player {
  struct Ear final : canopen::FrameListener {
    void onFrame(const can::Frame&, canopen::Micros) override { replay->onSent(); }
    TraceReplay* replay = nullptr;
  };

  Player(canopen::Engine& on, TraceReplay& replay, ReplaySource source)
      : engine(on), player(on, std::move(source.frames), source.speed), ears(std::make_unique<Ear[]>(kCobIds)) {
    for (std::size_t id = 0; id < kCobIds; ++id) {
      ears[id].replay = &replay;
      engine.subscribe(static_cast<std::uint16_t>(id), ears[id]);
    }
  }
  ~Player() {
    for (std::size_t id = 0; id < kCobIds; ++id) engine.unsubscribe(ears[id]);
  }

  canopen::Engine& engine;
  sim::TracePlayer player;
  std::unique_ptr<Ear[]> ears;
};

TraceReplay::TraceReplay(runtime::EngineHost& host, ReplaySource source)
    : host_(host), engine_(host.addEngine()), path_(source.path) {
  host_.runOn(engine_,
              [&](canopen::Engine& engine) { player_ = std::make_unique<Player>(engine, *this, std::move(source)); });
}

TraceReplay::~TraceReplay() {
  host_.runOn(engine_, [&](canopen::Engine&) { player_.reset(); });
}

void TraceReplay::onSent() {
  if (!saidDropped_.exchange(true, std::memory_order_relaxed))
    qCWarning(lcLibrary, "replay: the bus only plays %s; frames sent are dropped", path_.c_str());
}

}  // namespace ostrel::library
