#include "canopen/Engine.h"

namespace ostrel::canopen {

Engine::Engine(FrameSink& sink) : sink_(sink) {}

void Engine::receive(const can::Frame& frame, Micros now) {
  now_ = now;
  ++counters_.received;
  dispatch(frame, now);
}

void Engine::dispatch(const can::Frame& frame, Micros now) {
  FrameListener* l = listeners_[frame.id()];
  if (l == nullptr) {
    ++counters_.unlistened;
    return;
  }
  // A listener may unsubscribe itself or others while it handles the frame (a handler that
  // removes a node): the cursor holds the next one, and unsubscribe() moves it past a listener
  // that leaves. Cursors nest, for frames an engine hears from itself inside a handler.
  DispatchCursor cursor{nullptr, cursors_};
  cursors_ = &cursor;
  while (l != nullptr) {
    cursor.next = l->nextOnId_;
    l->onFrame(frame, now);
    l = cursor.next;
  }
  cursors_ = cursor.outer;
}

Micros Engine::advance(Micros now) {
  now_ = now;
  timers_.fireDue(now);
  return timers_.next();
}

bool Engine::send(const can::Frame& frame, Reply reply) {
  if (listenOnly_) {
    ++counters_.suppressed;
    return false;
  }
  ++counters_.sent;
  sink_.send(frame);
  if (reply == Reply::Follows) sink_.replyFollows();
  return true;
}

void Engine::setListenOnly(bool on) {
  if (on && !listenOnly_) sink_.dropUnsent();
  listenOnly_ = on;
}

void Engine::hearOwn(const can::Frame& frame) { dispatch(frame, now_); }

void Engine::subscribe(std::uint16_t cobId, FrameListener& listener) {
  unsubscribe(listener);
  FrameListener*& head = listeners_[cobId & can::kMaxId];
  listener.nextOnId_ = head;
  listener.cobId_ = cobId & can::kMaxId;
  head = &listener;
  noteHeard(listener.cobId_);
}

void Engine::unsubscribe(FrameListener& listener) {
  if (listener.cobId_ == FrameListener::kNone) return;
  for (DispatchCursor* c = cursors_; c != nullptr; c = c->outer)
    if (c->next == &listener) c->next = listener.nextOnId_;
  for (FrameListener** p = &listeners_[listener.cobId_]; *p != nullptr; p = &(*p)->nextOnId_) {
    if (*p == &listener) {
      *p = listener.nextOnId_;
      break;
    }
  }
  const std::uint16_t left = listener.cobId_;
  listener.nextOnId_ = nullptr;
  listener.cobId_ = FrameListener::kNone;
  noteHeard(left);
}

void Engine::noteHeard(std::uint16_t cobId) {
  const std::uint64_t bit = std::uint64_t{1} << (cobId % 64);
  std::atomic<std::uint64_t>& word = heard_[cobId / 64];
  if (listeners_[cobId] != nullptr)
    word.fetch_or(bit, std::memory_order_relaxed);
  else
    word.fetch_and(~bit, std::memory_order_relaxed);
}

}  // namespace ostrel::canopen
