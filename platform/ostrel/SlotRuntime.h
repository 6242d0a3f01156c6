#pragma once
// Where a slot's engine runs. The C operations reach the engine only through this: they post
// work to the engine context and wait for its completion.
//
//  - ThreadedRuntime: the engine on its own thread in real time, on any CAN bus (production).
//  - VirtualRuntime: the engine on a simulated bus in virtual time, run by whichever thread
//    waits: a waiting call runs the network until its answer is there, so an SDO timeout of
//    one second costs no second of test time. Single-threaded by design.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "canopen/Engine.h"
#include "canopen/Handoff.h"

namespace ostrel::library {

class SlotRuntime {
 public:
  virtual ~SlotRuntime() = default;

  // Runs task on the engine context and returns when it has run; at once when already there.
  virtual void run(const std::function<void()>& task) = 0;
  // The engine; only on the engine context (inside run() or an engine callback).
  virtual canopen::Engine& engine() = 0;

  // Starts an asynchronous operation on the engine context and waits for the result it reports
  // through `report` (exactly once); nullopt when a virtual network ran dry first. Never call it on
  // the engine context: the wait would be for itself.
  template <class R>
  std::optional<R> await(const std::function<void(std::function<void(R)> report)>& start) {
    auto handoff = std::make_shared<canopen::Handoff<R>>();
    run([&] { start([handoff](R r) { handoff->put(std::move(r)); }); });
    if (!waitFor([&handoff] { return handoff->ready(); }, [&handoff] { return handoff->waitFor(kLongestWait); }))
      return std::nullopt;
    return handoff->take();
  }

 protected:
  // Every operation ends by its own protocol timeouts long before this; it only keeps a caller
  // from waiting for ever on an engine that stopped answering.
  static constexpr std::chrono::steady_clock::duration kLongestWait = std::chrono::minutes(10);

  // True once ready() holds: by blocking (block(), false when it gave up) or by running the
  // network until it holds.
  virtual bool waitFor(const std::function<bool()>& ready, const std::function<bool()>& block) = 0;
};

}  // namespace ostrel::library
