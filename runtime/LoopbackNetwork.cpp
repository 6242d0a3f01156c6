/*
 * Frames pass between the engines through one FIFO queue: carry (a node's send) and inject queue
 * them, and settle hands each to every engine but its sender at the current virtual time; runUntil
 * steps from one earliest engine deadline to the next, settling after each step.
 */
#include "runtime/LoopbackNetwork.h"

#include <algorithm>

namespace ostrel::runtime {

canopen::Engine& LoopbackNetwork::addEngine() {
  nodes_.push_back(std::make_unique<Node>(*this, nodes_.size()));
  return nodes_.back()->engine;
}

void LoopbackNetwork::carry(const can::Frame& frame, std::size_t sender) {
  if (filter_ && !filter_(frame)) return;
  if (recording_) wire_.push_back(frame.toString());
  inFlight_.push_back({frame, sender});
}

void LoopbackNetwork::inject(const can::Frame& frame) {
  if (recording_) wire_.push_back(frame.toString());
  inFlight_.push_back({frame, kForeign});
}

void LoopbackNetwork::settle() {
  while (!inFlight_.empty()) {
    // Copied before the pop, because receive may send and push onto inFlight_; the loop then
    // delivers those replies too, in send order.
    const InFlight f = inFlight_.front();
    inFlight_.pop_front();
    for (auto& node : nodes_)
      if (node->self != f.sender) node->engine.receive(f.frame, now_);
  }
}

void LoopbackNetwork::runUntil(canopen::Micros until) {
  settle();
  for (;;) {
    canopen::Micros next = canopen::kNever;
    for (auto& node : nodes_) next = std::min(next, node->engine.nextDeadline());
    if (next > until) break;
    // The max keeps time from running back when a deadline already lies in the past.
    now_ = std::max(now_, next);
    for (auto& node : nodes_) node->engine.advance(now_);
    settle();
  }
  now_ = std::max(now_, until);
  for (auto& node : nodes_) node->engine.advance(now_);
  settle();
}

}  // namespace ostrel::runtime
