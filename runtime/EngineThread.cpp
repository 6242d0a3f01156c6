#include "runtime/EngineThread.h"

#include <algorithm>
#include <utility>

#include "can/TimingThread.h"
#include "runtime/SpinPause.h"

namespace ostrel::runtime {

using Clock = std::chrono::steady_clock;

EngineThread::EngineThread(can::Bus& bus, Options options) : bus_(bus), options_(options), epoch_(Clock::now()) {
  thread_ = std::thread([this] { run(); });
  bus_.setReceiver(this);
}

EngineThread::~EngineThread() {
  bus_.setReceiver(nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

canopen::Micros EngineThread::now() const { return std::chrono::duration_cast<canopen::Micros>(Clock::now() - epoch_); }

void EngineThread::post(std::function<void()> task) { enqueue(std::move(task)); }

void EngineThread::onBusStateChange(BusStateHook hook) {
  post([this, hook = std::move(hook)]() mutable { busStateHook_ = std::move(hook); });
}

EngineThread::Stats EngineThread::stats() const {
  std::lock_guard lock(mutex_);
  Stats s = stats_;
  s.sendFailed = sendFailed_.load();
  s.framesUnheard = framesUnheard_.load();
  return s;
}

void EngineThread::onFrame(const can::Frame& frame) {
  // A frame no listener takes (another node's heartbeat or PDO) costs no wake-up.
  if (!engine_.hears(frame.id())) {
    framesUnheard_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const canopen::Micros at = now();
  {
    std::lock_guard lock(mutex_);
    if (queuedFrames_ >= options_.maxQueuedFrames) {
      ++stats_.framesDropped;
      return;
    }
    ++queuedFrames_;
    queue_.emplace_back(Received{frame, at});
  }
  signalWork();
}

void EngineThread::onBusState(can::BusState state) { enqueue(state); }

void EngineThread::enqueue(Item item) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(item));
  }
  signalWork();
}

void EngineThread::signalWork() {
  // Raised after the lock is released, so a spinning engine thread that sees it does not then
  // contend for the lock with this one. The flag only ends spinning early: the queue itself,
  // read under the lock, decides what there is to do.
  pending_.store(true, std::memory_order_release);
  wake_.notify_one();
}

void EngineThread::send(const can::Frame& frame) {
  if (!bus_.send(frame)) sendFailed_.fetch_add(1, std::memory_order_relaxed);
}

void EngineThread::waitForWork(std::unique_lock<std::mutex>& lock) {
  if (queue_.empty() && options_.idleSpin.count() > 0 && std::exchange(answerMayFollow_, false)) {
    const canopen::Micros spinUntil = std::min(now() + options_.idleSpin, engine_.nextDeadline());
    lock.unlock();
    // Only pauses, never yields: the spins are short and bounded, and the thread may run under
    // real-time scheduling, where yielding would only hand the core to its peers.
    while (!pending_.load(std::memory_order_acquire) && now() < spinUntil) cpuPause();
    lock.lock();
  }
  while (queue_.empty() && !stopping_) {
    const canopen::Micros deadline = engine_.nextDeadline();
    const canopen::Micros current = now();
    if (deadline <= current) return;
    if (deadline == canopen::kNever) {
      wake_.wait(lock);
    } else if (const canopen::Micros margin = wakeMargin_.margin(); deadline - current > margin) {
      const canopen::Micros wakeAt = deadline - margin;
      if (wake_.wait_until(lock, epoch_ + wakeAt) == std::cv_status::timeout && options_.spinMargin.count() > 0)
        wakeMargin_.measure(now() - wakeAt);
    } else {
      // Close to the deadline: spin without the lock, watching for new work.
      lock.unlock();
      while (now() < deadline && !pending_.load(std::memory_order_acquire)) cpuPause();
      lock.lock();
      return;
    }
  }
}

void EngineThread::drainTasks(std::unique_lock<std::mutex>& lock) {
  // Tasks posted before the executor began to stop still run: a call() waiting on one of
  // them returns instead of hanging. Frames and bus states are no longer of interest.
  std::deque<Item> rest;
  rest.swap(queue_);
  lock.unlock();
  for (Item& item : rest)
    if (auto* task = std::get_if<std::function<void()>>(&item)) (*task)();
}

void EngineThread::run() {
  can::becomeTimingThread("ostrel-engine");
  std::deque<Item> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    waitForWork(lock);
    if (stopping_) {
      drainTasks(lock);
      return;
    }
    batch.swap(queue_);
    queuedFrames_ = 0;
    pending_.store(false, std::memory_order_relaxed);
    answerMayFollow_ = false;  // the spin after this batch is for what this batch did
    lock.unlock();
    for (Item& item : batch) {
      if (auto* r = std::get_if<Received>(&item)) {
        // Whatever fell due before the frame arrived happens first; time never runs back.
        const canopen::Micros at = std::max(r->at, engine_.now());
        engine_.advance(at);
        engine_.receive(r->frame, at);
      } else if (auto* task = std::get_if<std::function<void()>>(&item)) {
        engine_.advance(now());  // a task that starts something starts it at the present time
        (*task)();
        answerMayFollow_ = true;
      } else if (busStateHook_) {
        busStateHook_(std::get<can::BusState>(item));
      }
    }
    batch.clear();
    engine_.advance(now());
    lock.lock();
  }
}

}  // namespace ostrel::runtime
