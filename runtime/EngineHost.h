#pragma once
// Where engines run: each on a context its host provides (a thread of its own in real time, or
// the one thread that drives a network in virtual time). Everything of an engine's services is
// made, used and destroyed through runOn(), on that engine's context.
//
//  - ThreadedHost: each engine on an EngineThread, in real time, on any CAN bus.
//  - VirtualBusNetwork: engines on a simulated bus in virtual time, run by whichever thread
//    calls in: a waiting caller runs the network until its answer is there, so an SDO timeout
//    of one second costs no second of test time. Single-threaded by design.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "canopen/Engine.h"
#include "runtime/Handoff.h"

namespace ostrel::runtime {

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // A new engine; returns its number.
  virtual std::size_t addEngine() = 0;
  // Runs task with engine `number` on its context and returns when it has run; at once when
  // already there.
  virtual void runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) = 0;

  // Starts an asynchronous operation on engine `number`'s context and waits for the result it
  // reports through `report` (exactly once); nullopt when a virtual network ran dry first or the
  // engine stopped answering. Never call it on that context: the wait would be for itself.
  template <class R>
  std::optional<R> await(std::size_t number, const std::function<void(std::function<void(R)> report)>& start) {
    auto handoff = std::make_shared<Handoff<R>>();
    runOn(number, [&](canopen::Engine&) { start([handoff](R r) { handoff->put(std::move(r)); }); });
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

}  // namespace ostrel::runtime
