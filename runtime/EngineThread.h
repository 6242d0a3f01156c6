#pragma once
// Runs one Engine on its own thread in real time, joined to a CAN bus.
//
// The thread owns the engine: it feeds it the bus's frames (stamped when they arrived), runs
// posted tasks, and calls Engine::advance() at its deadlines. Every other thread reaches the
// engine only through post() and call(). The thread is a timing thread (can/TimingThread.h:
// real-time scheduling where permitted, the least timer slack) and sleeps to an absolute time on
// the monotonic clock; an optional spin margin trades CPU for sub-100 µs deadline precision.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <variant>

#include "can/Bus.h"
#include "canopen/Engine.h"
#include "runtime/Handoff.h"
#include "runtime/WakeMargin.h"

namespace ostrel::runtime {

class EngineThread final : private can::BusReceiver, private canopen::FrameSink {
 public:
  struct Options {
    // Wake at most this long before a deadline and spin to it (0: sleep until the deadline).
    // The thread spins only as far as its wake-ups have been measured late (WakeMargin).
    canopen::Micros spinMargin{0};
    // After work that brings an answer at once (an SDO frame with the peer's reply coming, a task
    // run for another thread), keep polling this long before sleeping: an SDO segment or a
    // caller's next call then costs no thread wake-up. Frames only heard and frames that expect
    // nothing back (SYNC, heartbeats, PDOs sent at a SYNC or on request) cost no spin.
    canopen::Micros idleSpin{50};
    // Frames waiting for the engine beyond this are dropped and counted: a flood cannot
    // exhaust memory.
    std::size_t maxQueuedFrames = 65536;
  };
  struct Stats {
    std::uint64_t framesDropped = 0;  // queue full
    std::uint64_t sendFailed = 0;     // the bus refused a frame
    std::uint64_t framesUnheard = 0;  // no listener took its COB-ID: left on the bus thread
  };
  using BusStateHook = std::function<void(can::BusState)>;

  explicit EngineThread(can::Bus& bus) : EngineThread(bus, Options{}) {}
  EngineThread(can::Bus& bus, Options options);
  // Detaches from the bus, runs the tasks already posted, then stops and joins the thread;
  // frames still queued are dropped. Services created through call() must be destroyed
  // through call() before this, and no post() or call() may begin once it has begun.
  ~EngineThread();
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  // Only on the engine thread (inside a posted task or a service callback).
  canopen::Engine& engine() { return engine_; }

  void post(std::function<void()> task);

  // Runs `f` on the engine thread and returns its result; runs it at once when called there.
  // Exceptions from f reach the caller.
  template <class F>
  std::invoke_result_t<F> call(F&& f) {
    using R = std::invoke_result_t<F>;
    if (onEngineThread()) return f();
    using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    auto handoff = std::make_shared<Handoff<Value>>();
    post([&f, handoff] {
      try {
        if constexpr (std::is_void_v<R>) {
          f();
          handoff->put({});
        } else {
          handoff->put(f());
        }
      } catch (...) {
        handoff->fail(std::current_exception());
      }
    });
    handoff->wait();
    if constexpr (std::is_void_v<R>) {
      handoff->take();
    } else {
      return handoff->take();
    }
  }

  bool onEngineThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // The executor's clock: microseconds since it started.
  canopen::Micros now() const;
  // Called on the engine thread when the bus changes state.
  void onBusStateChange(BusStateHook hook);
  Stats stats() const;

 private:
  struct Received {
    can::Frame frame;
    canopen::Micros at;
  };
  using Item = std::variant<Received, std::function<void()>, can::BusState>;

  void onFrame(const can::Frame& frame) override;
  void onBusState(can::BusState state) override;
  void send(const can::Frame& frame) override;
  void replyFollows() override { answerMayFollow_ = true; }
  void dropUnsent() override { bus_.dropUnsent(); }
  void run();
  void waitForWork(std::unique_lock<std::mutex>& lock);
  void drainTasks(std::unique_lock<std::mutex>& lock);
  void enqueue(Item item);
  void signalWork();

  can::Bus& bus_;
  const Options options_;
  const std::chrono::steady_clock::time_point epoch_;
  canopen::Engine engine_{*this};
  BusStateHook busStateHook_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  std::size_t queuedFrames_ = 0;
  std::atomic<bool> pending_{false};
  bool stopping_ = false;
  Stats stats_;
  std::atomic<std::uint64_t> sendFailed_{0};
  std::atomic<std::uint64_t> framesUnheard_{0};
  // Engine thread only.
  bool answerMayFollow_ = false;  // the last batch sent a frame with a reply coming, or ran a task
  WakeMargin wakeMargin_{options_.spinMargin};

  std::thread thread_;
};

// What a slot's engine runs with: it wakes at most 0.2 ms before each deadline, as far as its
// recent wake-ups were late, and spins to it, so that a SYNC producer keeps its period to tens of
// microseconds where the kernel's wake-up alone may be late by a hundred or more.
inline constexpr EngineThread::Options kSlotEngineOptions{.spinMargin = canopen::Micros{200}};

}  // namespace ostrel::runtime
