#pragma once
// A slot's bus as the player of a recorded trace (the replay: binding). The player runs on an
// engine of its own beside the slot's, on the slot's wire, so the trace plays in the slot's time,
// virtual or real, reading the file as it plays. The slot hears the recorded frames; what it
// sends reaches only the replay, which drops it and says once on standard error that it does. A
// record that cannot be read ends the replay there: said once, and kept as the slot's last error.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "can/TraceReader.h"
#include "runtime/EngineHost.h"

namespace ostrel::library {

// What a replay: binding names: the trace opened at its first frame, and the speed to play it at.
struct ReplaySource {
  std::uint8_t slot = 0;
  std::string path;
  double speed = 1;
  std::unique_ptr<can::TraceReader> trace;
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
  void onBroken(const std::string& why);

  runtime::EngineHost& host_;
  const std::size_t engine_;
  const std::uint8_t slot_;
  const std::string path_;
  std::atomic<bool> saidDropped_{false};
  std::unique_ptr<Player> player_;
};

}  // namespace ostrel::library
