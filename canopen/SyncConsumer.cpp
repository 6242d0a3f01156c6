/*
 * Receives SYNC frames from the engine and passes each one to the observers on an intrusive singly
 * linked list, linked through each observer's next_ and source_ pointers and kept in attach order.
 * Attaching appends at the tail and detaching unlinks and clears both pointers. Both destructors
 * break the links, so an observer and its consumer may be destroyed in either order. Stopping
 * listening drops the engine subscription and calls onSyncStopped on each observer.
 */
#include "canopen/SyncConsumer.h"

namespace ostrel::canopen {

SyncObserver::~SyncObserver() {
  if (source_ != nullptr) source_->detach(*this);
}

// Masking keeps only bits 0..10, so a value that carries flag bits above the identifier still
// subscribes to the identifier alone.
SyncConsumer::SyncConsumer(Engine& engine, std::uint16_t cobId) : engine_(engine), cobId_(cobId & can::kMaxId) {
  engine_.subscribe(cobId_, *this);
}

SyncConsumer::~SyncConsumer() {
  engine_.unsubscribe(*this);
  while (first_ != nullptr) detach(*first_);
}

void SyncConsumer::setCobId(std::uint16_t cobId) {
  cobId_ = cobId & can::kMaxId;
  // While not listening, only the stored id changes; setListening(true) subscribes with it later.
  if (listening_) engine_.subscribe(cobId_, *this);
}

void SyncConsumer::setListening(bool listening) {
  if (listening == listening_) return;
  listening_ = listening;
  if (listening) {
    engine_.subscribe(cobId_, *this);
    return;
  }
  engine_.unsubscribe(*this);
  for (SyncObserver* o = first_; o != nullptr;) {
    // next is read before the call because an observer that detaches itself clears its own next_,
    // which would otherwise end the walk early.
    SyncObserver* next = o->next_;
    o->onSyncStopped();
    o = next;
  }
}

void SyncConsumer::attach(SyncObserver& observer) {
  if (observer.source_ != nullptr) observer.source_->detach(observer);
  SyncObserver** tail = &first_;
  while (*tail != nullptr) tail = &(*tail)->next_;
  *tail = &observer;
  observer.source_ = this;
}

void SyncConsumer::detach(SyncObserver& observer) {
  // An observer on another consumer, or on none, is left alone, so a repeated detach does nothing.
  if (observer.source_ != this) return;
  for (SyncObserver** p = &first_; *p != nullptr; p = &(*p)->next_) {
    if (*p == &observer) {
      *p = observer.next_;
      break;
    }
  }
  observer.next_ = nullptr;
  observer.source_ = nullptr;
}

void SyncConsumer::onFrame(const can::Frame& frame, Micros now) {
  if (frame.remote()) return;
  // A 2-byte frame, for example, adds 1 to lengthErrors_ and reaches no observer.
  if (frame.size() > 1) {
    ++lengthErrors_;
    return;
  }
  ++received_;
  // Byte 0: counter, present only when the producer counts.
  const std::uint8_t counter = frame.size() == 1 ? frame[0] : 0;
  for (SyncObserver* o = first_; o != nullptr;) {
    SyncObserver* next = o->next_;
    o->onSync(counter, now);
    o = next;
  }
}

}  // namespace ostrel::canopen
