#pragma once
// A one-shot result handed from one thread to another that waits for it: the engine thread
// fills it in, the caller of a blocking operation takes it. The waiter spins for a short while
// before it sleeps, since an engine that is awake answers within microseconds and a sleep and
// wake-up would cost more than the work itself.
//
// Share it (std::shared_ptr) between the two threads: the producer still touches it after the
// waiter may have returned, or given up.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "runtime/SpinPause.h"

namespace ostrel::runtime {

template <class R>
class Handoff {
 public:
  // Once, from the producing thread.
  void put(R value) {
    value_.emplace(std::move(value));
    finish();
  }
  void fail(std::exception_ptr error) {
    error_ = std::move(error);
    finish();
  }
  bool ready() const { return done_.load(std::memory_order_acquire); }

  // Waits until put() or fail().
  void wait() {
    if (spin()) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready(); });
  }
  // As wait(), giving up after `limit` (false).
  bool waitFor(std::chrono::steady_clock::duration limit) {
    if (spin()) return true;
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return ready(); });
  }
  // After a successful wait: the value, or the producer's exception rethrown.
  R take() {
    if (error_) std::rethrow_exception(error_);
    return std::move(*value_);
  }

 private:
  static constexpr auto kSpin = std::chrono::microseconds(50);

  bool spin() const {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (std::uint32_t step = 0; !ready(); ++step) {
      if (std::chrono::steady_clock::now() >= until) return false;
      spinPause(step);
    }
    return true;
  }
  void finish() {
    done_.store(true, std::memory_order_release);
    // A waiter checks done_ under the mutex before it sleeps: taking it here means it either
    // saw done_ or is asleep and gets the notification.
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }

  std::optional<R> value_;
  std::exception_ptr error_;
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace ostrel::runtime
