#pragma once
// Where a slot's engine runs. The C operations reach the engine only through this: they post
// work to the engine context and wait for its completion.
//
//  - ThreadedRuntime: the engine on its own thread in real time, on any CAN bus (production).
//  - VirtualRuntime: the engine on a simulated bus in virtual time, run by whichever thread
//    waits: a waiting call runs the network until its answer is there, so an SDO timeout of
//    one second costs no second of test time. Single-threaded by design.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "canopen/Engine.h"

namespace ostrel::library {

class SlotRuntime {
 public:
  virtual ~SlotRuntime() = default;

  // Runs task on the engine context and returns when it has run; at once when already there.
  virtual void run(const std::function<void()>& task) = 0;
  // The engine; only on the engine context (inside run() or an engine callback).
  virtual canopen::Engine& engine() = 0;
  virtual bool onEngineContext() const = 0;

  // Starts an asynchronous operation on the engine context and waits for the result it reports
  // through `report` (exactly once); nullopt if the engine stopped answering. Never call it on
  // the engine context: the wait would be for itself.
  template <class R>
  std::optional<R> await(const std::function<void(std::function<void(R)> report)>& start) {
    auto box = std::make_shared<Box<R>>();
    run([&] { start([box](R r) { box->put(std::move(r)); }); });
    if (!waitFor([&box] { return box->ready(); }, [&box] { return box->wait(); })) return std::nullopt;
    return box->take();
  }

 protected:
  // True once ready() holds: by blocking (block(), false when it gave up) or by running the
  // network until it holds.
  virtual bool waitFor(const std::function<bool()>& ready, const std::function<bool()>& block) = 0;

 private:
  template <class R>
  struct Box {
    void put(R r) {
      std::lock_guard lock(mutex);
      value = std::move(r);
      changed.notify_all();
    }
    bool ready() {
      std::lock_guard lock(mutex);
      return value.has_value();
    }
    // Every operation ends by its own protocol timeout; this bound only keeps a caller from
    // hanging on an engine thread that stopped.
    bool wait() {
      std::unique_lock lock(mutex);
      return changed.wait_for(lock, std::chrono::minutes(2), [this] { return value.has_value(); });
    }
    R take() {
      std::lock_guard lock(mutex);
      return std::move(*value);
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<R> value;
  };
};

}  // namespace ostrel::library
