#include "can/SimulatedBus.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "can/TimingThread.h"

namespace ostrel::can {

namespace {

// Arbitration on the wire: the identifier bits, then RTR (dominant 0 for a data frame).
std::uint32_t arbitrationField(const Frame& frame) {
  return (std::uint32_t{frame.id()} << 1) | (frame.remote() ? 1U : 0U);
}

}  // namespace

SimulatedBus::SimulatedBus() : SimulatedBus(Options{}) {}

SimulatedBus::SimulatedBus(Options options) : options_(options), epoch_(std::chrono::steady_clock::now()) {
  if (options_.clock == Clock::Real) wire_ = std::thread([this] { wireLoop(); });
}

SimulatedBus::~SimulatedBus() {
  if (!wire_.joinable()) return;
  {
    const Lock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  wire_.join();
}

std::unique_ptr<SimulatedEndpoint> SimulatedBus::attach() {
  const Lock lock(mutex_);
  std::unique_ptr<SimulatedEndpoint> endpoint(new SimulatedEndpoint(*this));
  endpoints_.push_back(endpoint.get());
  return endpoint;
}

SimulatedBus::Time SimulatedBus::clockNow() const {
  if (options_.clock == Clock::Virtual) return virtualNow_;
  return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - epoch_);
}

SimulatedBus::Time SimulatedBus::now() const {
  const Lock lock(mutex_);
  return clockNow();
}

std::optional<SimulatedBus::Time> SimulatedBus::nextEvent() const {
  const Lock lock(mutex_);
  return nextEventLocked();
}

void SimulatedBus::setFaultHook(FaultHook hook) {
  const Lock lock(mutex_);
  faultHook_ = std::move(hook);
}

SimulatedBus::Counters SimulatedBus::counters() const {
  const Lock lock(mutex_);
  return counters_;
}

void SimulatedBus::runUntil(Time until) {
  if (options_.clock != Clock::Virtual) return;
  const Lock lock(mutex_);
  if (processing_) return;
  process(until);
  virtualNow_ = std::max(virtualNow_, until);
}

bool SimulatedBus::later(const Delivery& a, const Delivery& b) {
  return std::tie(a.due, a.order) > std::tie(b.due, b.order);
}

std::optional<SimulatedBus::Time> SimulatedBus::arbitrationTime() const {
  if (options_.bitrate_bps == 0) return std::nullopt;
  std::optional<Time> earliest;
  for (const SimulatedEndpoint* e : endpoints_)
    if (!e->queue_.empty()) earliest = std::min(earliest.value_or(Time::max()), e->queue_.front().since);
  if (!earliest) return std::nullopt;
  return std::max(*earliest, wireFreeAt_);
}

std::optional<SimulatedBus::Time> SimulatedBus::nextEventLocked() const {
  std::optional<Time> next = arbitrationTime();
  if (!deliveries_.empty()) next = std::min(next.value_or(Time::max()), deliveries_.front().due);
  return next;
}

// Runs every event due at or before `until` in time order. At equal times deliveries come
// first, so frames sent in answer to a delivery take part in the arbitration that follows it.
void SimulatedBus::process(Time until) {
  processing_ = true;
  for (;;) {
    const std::optional<Time> next = nextEventLocked();
    if (!next || *next > until) break;
    if (options_.clock == Clock::Virtual) virtualNow_ = std::max(virtualNow_, *next);
    if (!deliveries_.empty() && deliveries_.front().due == *next)
      deliverFirst();
    else
      startTransmission(*next);
  }
  processing_ = false;
}

void SimulatedBus::startTransmission(Time start) {
  SimulatedEndpoint* winner = nullptr;
  for (SimulatedEndpoint* e : endpoints_) {
    if (e->queue_.empty() || e->queue_.front().since > start) continue;
    if (winner == nullptr || arbitrationField(e->queue_.front().frame) < arbitrationField(winner->queue_.front().frame))
      winner = e;
  }
  const Frame frame = winner->queue_.front().frame;
  winner->queue_.pop_front();
  putOnWire(*winner, frame, start);
}

void SimulatedBus::putOnWire(SimulatedEndpoint& sender, const Frame& frame, Time start) {
  const WireFault fault = faultHook_ ? faultHook_(frame) : WireFault::pass();
  const Frame& carried = fault.action == WireFault::Action::Corrupt ? fault.replacement : frame;
  const bool timed = options_.bitrate_bps != 0;
  const Time end = start + (timed ? frameTime(carried, options_.bitrate_bps) : Time{0});
  if (timed) wireFreeAt_ = end;
  if (fault.action == WireFault::Action::Drop) {
    ++counters_.dropped;
    --sender.unfinished_;
    return;
  }
  const Time due = end + (fault.action == WireFault::Action::Delay ? fault.delay : Time{0});
  deliveries_.push_back({due, nextOrder_++, carried, &sender});
  std::push_heap(deliveries_.begin(), deliveries_.end(), later);
}

void SimulatedBus::deliverFirst() {
  std::pop_heap(deliveries_.begin(), deliveries_.end(), later);
  const Delivery d = deliveries_.back();
  deliveries_.pop_back();
  ++counters_.delivered;
  // Index loop: a callback may attach an endpoint (growing the vector).
  for (std::size_t i = 0; i < endpoints_.size(); ++i) {
    SimulatedEndpoint* e = endpoints_[i];
    if (e == d.sender) {
      --e->unfinished_;
    } else if (e->onBus() && e->receiver_ != nullptr) {
      e->receiver_->onFrame(d.frame);
    }
  }
}

bool SimulatedBus::send(SimulatedEndpoint& sender, const Frame& frame) {
  const Lock lock(mutex_);
  if (!sender.onBus() || sender.unfinished_ >= options_.transmitDepth) {
    ++counters_.refused;
    return false;
  }
  ++counters_.sent;
  ++sender.unfinished_;
  const Time now = clockNow();
  if (options_.bitrate_bps != 0)
    sender.queue_.push_back({frame, now});
  else
    putOnWire(sender, frame, now);
  if (options_.clock == Clock::Real) {
    // The sender does what is due now itself (a delivery without timing, the start of a
    // transmission on an idle wire), unless a callback up the stack is doing it already. The
    // wire thread is woken only when this brings its next event forward: a frame queued behind
    // one on the wire costs it no wake-up (one on an idle wire still does, to set its deadline).
    if (!processing_) process(now);
    if (const std::optional<Time> next = nextEventLocked(); next && *next < wireWakesAt_) wake_.notify_all();
  }
  return true;
}

void SimulatedBus::discardQueue(SimulatedEndpoint& endpoint) {
  counters_.discarded += endpoint.queue_.size();
  endpoint.unfinished_ -= endpoint.queue_.size();
  endpoint.queue_.clear();
}

void SimulatedBus::detach(SimulatedEndpoint& endpoint) {
  const Lock lock(mutex_);
  discardQueue(endpoint);
  // Its frames already on the wire still arrive; forget who sent them, as the address may be reused.
  for (Delivery& d : deliveries_)
    if (d.sender == &endpoint) d.sender = nullptr;
  std::erase(endpoints_, &endpoint);
}

void SimulatedBus::wireLoop() {
  becomeTimingThread("ostrel-wire");
  Lock lock(mutex_);
  while (!stopping_) {
    process(clockNow());
    const std::optional<Time> next = nextEventLocked();
    wireWakesAt_ = next.value_or(Time::max());
    if (next)
      wake_.wait_until(lock, epoch_ + *next);
    else
      wake_.wait(lock);
  }
}

SimulatedEndpoint::~SimulatedEndpoint() { bus_.detach(*this); }

bool SimulatedEndpoint::send(const Frame& frame) { return bus_.send(*this, frame); }

void SimulatedEndpoint::setReceiver(BusReceiver* receiver) {
  const SimulatedBus::Lock lock(bus_.mutex_);
  receiver_ = receiver;
}

BusState SimulatedEndpoint::state() const {
  const SimulatedBus::Lock lock(bus_.mutex_);
  return state_;
}

void SimulatedEndpoint::setState(BusState state) {
  const SimulatedBus::Lock lock(bus_.mutex_);
  if (state == state_) return;
  state_ = state;
  if (!onBus()) bus_.discardQueue(*this);
  if (receiver_ != nullptr) receiver_->onBusState(state);
  if (bus_.options_.clock == SimulatedBus::Clock::Real) bus_.wake_.notify_all();
}

void SimulatedEndpoint::dropUnsent() {
  const SimulatedBus::Lock lock(bus_.mutex_);
  bus_.discardQueue(*this);
}

}  // namespace ostrel::can
