/*
 * Keeps one-shot timers in a binary min-heap of Timer pointers ordered by due time. Each timer
 * records its heap slot, so it can be removed from anywhere in O(log n). fireDue takes out and
 * runs the due timers in order, while dueFor moves any arming made during a fire to after the
 * current now.
 */
#include "canopen/TimerQueue.h"

#include <utility>

namespace ostrel::canopen {

Timer::Timer(TimerQueue& queue, Callback onExpiry) : queue_(queue), onExpiry_(std::move(onExpiry)) {}

Timer::~Timer() { cancel(); }

void Timer::arm(Micros due) {
  // Removing an armed timer first keeps each timer in the heap at most once.
  if (armed()) queue_.remove(*this);
  due_ = queue_.dueFor(due);
  queue_.insert(*this);
}

void Timer::cancel() {
  if (armed()) queue_.remove(*this);
}

void TimerQueue::fireDue(Micros now) {
  // A nested fireDue from a callback would otherwise leave firing_ at its own now.
  const Micros outer = firing_;  // restored for a call made from inside a callback
  firing_ = now;
  while (!heap_.empty() && heap_.front()->due_ <= now) {
    Timer* t = heap_.front();
    // Taken out before its callback runs, so the callback sees it unarmed and may re-arm it.
    remove(*t);
    t->onExpiry_(now);
  }
  firing_ = outer;
}

void TimerQueue::place(Timer* t, std::size_t i) {
  heap_[i] = t;
  t->slot_ = i;
}

void TimerQueue::insert(Timer& t) {
  heap_.push_back(&t);
  t.slot_ = heap_.size() - 1;
  siftUp(t.slot_);
}

void TimerQueue::remove(Timer& t) {
  const std::size_t i = t.slot_;
  Timer* last = heap_.back();
  heap_.pop_back();
  t.slot_ = Timer::kUnarmed;
  // Removing the last entry needs no reordering.
  if (last == &t) return;
  place(last, i);
  // The moved entry may be earlier than its new parent or later than its children; sifting up and
  // then down from wherever it lands covers both cases.
  siftUp(i);
  siftDown(last->slot_);
}

void TimerQueue::siftUp(std::size_t i) {
  Timer* t = heap_[i];
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    // Stopping on equal due times means a timer never passes an ancestor due at the same time.
    if (heap_[parent]->due_ <= t->due_) break;
    place(heap_[parent], i);
    i = parent;
  }
  place(t, i);
}

void TimerQueue::siftDown(std::size_t i) {
  Timer* t = heap_[i];
  const std::size_t n = heap_.size();
  for (;;) {
    std::size_t child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && heap_[child + 1]->due_ < heap_[child]->due_) ++child;
    if (t->due_ <= heap_[child]->due_) break;
    place(heap_[child], i);
    i = child;
  }
  place(t, i);
}

}  // namespace ostrel::canopen
