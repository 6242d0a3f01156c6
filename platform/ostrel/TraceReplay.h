#pragma once
// A slot's bus as the player of a recorded trace (the replay: binding). The player runs on an
// engine of its own beside the slot's, on the slot's wire, so the trace plays in the slot's time,
// virtual or real. The slot hears the recorded frames; what it sends reaches only the replay,
// which drops it and says once on standard error that it does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "can/RecordedFrame.h"
#include "runtime/EngineHost.h"

namespace ostrel::library {

// What a replay: binding names: the trace read from its file, and the speed to play it at.
struct ReplaySource {
  std::string path;
  double speed = 1;
  std::vector<can::RecordedFrame> frames;
};

class TraceReplay {
 public:
  // Starts playing at once, on a new engine of the host; must be destroyed before the host.
  TraceReplay(runtime::EngineHost& host, ReplaySource source);
  ~TraceReplay();
  TraceReplay(const TraceReplay&) = delete;
  TraceReplay& operator=(const TraceReplay&) = delete;

 private:
  struct Player;  // on the engine's context
  void onSent();

  runtime::EngineHost& host_;
  const std::size_t engine_;
  const std::string path_;
  std::atomic<bool> saidDropped_{false};
  std::unique_ptr<Player> player_;
};

}  // namespace ostrel::library
