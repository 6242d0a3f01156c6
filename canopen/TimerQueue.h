#pragma once
// Deadlines of the protocol services, kept in a binary min-heap so that firing, arming and
// cancelling are O(log n) however many nodes, PDOs and producers an engine has.
//
// Not thread-safe: a queue and its timers are used on the thread that runs their engine. A
// Timer must not outlive its queue.

#include <cstddef>
#include <functional>
#include <vector>

#include "canopen/Time.h"

namespace ostrel::canopen {

class TimerQueue;

// A one-shot deadline owned by a service. Disarms itself when destroyed.
class Timer {
 public:
  using Callback = std::function<void(Micros now)>;
  Timer(TimerQueue& queue, Callback onExpiry);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void arm(Micros due);
  void cancel();
  bool armed() const { return slot_ != kUnarmed; }
  Micros due() const { return due_; }

 private:
  friend class TimerQueue;
  static constexpr std::size_t kUnarmed = static_cast<std::size_t>(-1);
  TimerQueue& queue_;
  Callback onExpiry_;
  Micros due_{};
  std::size_t slot_ = kUnarmed;
};

class TimerQueue {
 public:
  TimerQueue() = default;
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  Micros next() const { return heap_.empty() ? kNever : heap_.front()->due_; }
  // Runs every timer due at or before now, earliest first. A callback may re-arm its own or
  // any other timer; one re-armed for a time <= now is due 1 µs after it and runs in a later
  // call, so a timer that keeps re-arming itself in the past cannot hold this call for ever.
  void fireDue(Micros now);
  std::size_t size() const { return heap_.size(); }

 private:
  friend class Timer;
  // The time a timer armed for `due` becomes due.
  Micros dueFor(Micros due) const { return due <= firing_ ? firing_ + Micros{1} : due; }
  void insert(Timer& t);
  void remove(Timer& t);
  void siftUp(std::size_t i);
  void siftDown(std::size_t i);
  void place(Timer* t, std::size_t i);
  std::vector<Timer*> heap_;
  Micros firing_ = Micros::min();  // the now of the running fireDue
};

}  // namespace ostrel::canopen
