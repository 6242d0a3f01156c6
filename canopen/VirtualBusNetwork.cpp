#include "canopen/VirtualBusNetwork.h"

#include <algorithm>

namespace ostrel::canopen {

namespace {

Micros toMicros(can::SimulatedBus::Time t) { return std::chrono::duration_cast<Micros>(t); }

}  // namespace

VirtualBusNetwork::Node::Node(VirtualBusNetwork& net, std::unique_ptr<can::SimulatedEndpoint> endpoint)
    : network(net), port(std::move(endpoint)) {
  port->setReceiver(this);
}

void VirtualBusNetwork::Node::onFrame(const can::Frame& frame) {
  // Delivered inside SimulatedBus::runUntil, whose clock then stands at the frame's last bit.
  engine.receive(frame, std::max(engine.now(), toMicros(network.bus_.now())));
}

VirtualBusNetwork::VirtualBusNetwork(can::SimulatedBus& bus) : bus_(bus) {}

VirtualBusNetwork::~VirtualBusNetwork() {
  for (auto& node : nodes_) node->port->setReceiver(nullptr);
}

Engine& VirtualBusNetwork::addEngine() {
  nodes_.push_back(std::make_unique<Node>(*this, bus_.attach()));
  return nodes_.back()->engine;
}

Micros VirtualBusNetwork::now() const { return toMicros(bus_.now()); }

void VirtualBusNetwork::runUntil(Micros until) {
  for (;;) {
    Micros next = kNever;
    for (auto& node : nodes_) next = std::min(next, node->engine.nextDeadline());
    if (const auto busNext = bus_.nextEvent()) {
      // Ceil to whole microseconds: the engine clock never runs ahead of the bus.
      next = std::min(next, std::chrono::ceil<Micros>(*busNext));
    }
    if (next > until) break;
    next = std::max(next, now());
    bus_.runUntil(next);
    for (auto& node : nodes_) node->engine.advance(next);
  }
  bus_.runUntil(std::max(until, now()));
  for (auto& node : nodes_) node->engine.advance(now());
}

}  // namespace ostrel::canopen
