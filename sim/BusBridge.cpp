/*
 * Forwards frames between two buses through one worker thread. Each side's receiver callback only
 * queues the frame under the mutex and wakes the thread. The thread swaps out the whole queue and
 * sends each frame with the lock released. The destructor detaches both receivers, then sets
 * stopping_ and joins the thread.
 */
#include "sim/BusBridge.h"

namespace ostrel::sim {

namespace {
// More than a second of frames at 1 Mbit/s waiting means the other side is gone: drop, don't grow.
constexpr std::size_t kMaxPending = 16384;
}  // namespace

BusBridge::BusBridge(can::Bus& a, can::Bus& b) : toB_(*this, a, b), toA_(*this, b, a), thread_([this] { run(); }) {
  a.setReceiver(&toB_);
  b.setReceiver(&toA_);
}

BusBridge::~BusBridge() {
  toB_.source.setReceiver(nullptr);
  toA_.source.setReceiver(nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BusBridge::enqueue(can::Bus& target, const can::Frame& frame) {
  {
    std::lock_guard lock(mutex_);
    // A full queue refuses the frame and counts it in refused_, the same counter that counts
    // frames the target bus rejects.
    if (queue_.size() >= kMaxPending) {
      ++refused_;
      return;
    }
    queue_.push_back({&target, frame});
  }
  wake_.notify_one();
}

void BusBridge::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping wins over pending frames: anything still queued is dropped unsent.
    if (stopping_) return;
    std::deque<Pending> batch;
    batch.swap(queue_);
    lock.unlock();
    for (const Pending& p : batch)
      if (!p.target->send(p.frame)) ++refused_;
    lock.lock();
  }
}

}  // namespace ostrel::sim
