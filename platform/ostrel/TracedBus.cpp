/*
 * Forwards sends to the inner bus, and received frames and bus states to the stored receiver. Each
 * frame sent and each frame received is recorded with system_clock microseconds since the epoch.
 */
#include "platform/ostrel/TracedBus.h"

#include <chrono>

namespace ostrel::library {

void TracedBus::record(const can::Frame& frame) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  trace_.record(std::chrono::duration_cast<std::chrono::microseconds>(now), slot_, frame);
}

bool TracedBus::send(const can::Frame& frame) {
  // A frame the inner bus refuses is not recorded, and the refusal is passed back to the caller.
  if (!inner_.send(frame)) return false;
  record(frame);
  return true;
}

void TracedBus::setReceiver(can::BusReceiver* receiver) {
  // Set before the inner bus may call, cleared once it no longer does.
  if (receiver != nullptr) receiver_.store(receiver);
  // Registers this bus, not the caller's receiver, with the inner bus, so every received frame
  // passes through onFrame and is recorded.
  inner_.setReceiver(receiver != nullptr ? this : nullptr);
  if (receiver == nullptr) receiver_.store(nullptr);
}

void TracedBus::onFrame(const can::Frame& frame) {
  record(frame);
  if (can::BusReceiver* r = receiver_.load()) r->onFrame(frame);
}

void TracedBus::onBusState(can::BusState state) {
  if (can::BusReceiver* r = receiver_.load()) r->onBusState(state);
}

}  // namespace ostrel::library
