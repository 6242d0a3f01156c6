#pragma once
// A one-shot result handed from one thread to another that waits for it: the engine thread
// fills it in, the caller of a blocking operation takes it. The waiter spins for a short while
// before it sleeps, since an engine that is awake answers within microseconds and a sleep and
// wake-up would cost more than the work itself.
//
// Share it (std::shared_ptr) between the two threads: the producer still touches it after the
// waiter may have returned.

#include <atomic>
#include <cstdint>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "canopen/SpinPause.h"

namespace ostrel::canopen {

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
    const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
    for (std::uint32_t step = 0; !ready(); ++step) {
      if (std::chrono::steady_clock::now() < spinUntil) {
        spinPause(step);
        continue;
      }
      waiters_.fetch_add(1, std::memory_order_seq_cst);
      if (!ready()) done_.wait(false, std::memory_order_acquire);
      waiters_.fetch_sub(1, std::memory_order_relaxed);
    }
  }
  // After a successful wait: the value, or the producer's exception rethrown.
  R take() {
    if (error_) std::rethrow_exception(error_);
    return std::move(*value_);
  }

 private:
  static constexpr auto kSpin = std::chrono::microseconds(50);

  void finish() {
    done_.store(true, std::memory_order_seq_cst);
    // A waiter that registered before this load is woken; one that registers after it sees done_.
    if (waiters_.load(std::memory_order_seq_cst) != 0) done_.notify_all();
  }

  std::optional<R> value_;
  std::exception_ptr error_;
  std::atomic<bool> done_{false};
  std::atomic<int> waiters_{0};
};

}  // namespace ostrel::canopen
