/*
 * Runs engines attached to a simulated bus in virtual time. nextEvent takes the earliest engine
 * deadline or bus delivery. runEventsAt runs the bus up to that moment, handing frames to the
 * engines through Node::onFrame, and then advances every engine to the same moment.
 */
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
  // Detached first, since the bus outlives the network and must not deliver into destroyed nodes.
  for (auto& node : nodes_) node->port->setReceiver(nullptr);
}

Engine& VirtualBusNetwork::addEngine() {
  nodes_.push_back(std::make_unique<Node>(*this, bus_.attach()));
  return nodes_.back()->engine;
}

Micros VirtualBusNetwork::now() const { return toMicros(bus_.now()); }

Micros VirtualBusNetwork::nextEvent() const {
  Micros next = kNever;
  for (const auto& node : nodes_) next = std::min(next, node->engine.nextDeadline());
  // Ceil to whole microseconds: the engine clock never runs ahead of the bus.
  if (const auto busNext = bus_.nextEvent()) next = std::min(next, std::chrono::ceil<Micros>(*busNext));
  return next;
}

void VirtualBusNetwork::runEventsAt(Micros at) {
  // A deadline already past is run at the current time, so time never goes back.
  at = std::max(at, now());
  bus_.runUntil(at);
  for (auto& node : nodes_) node->engine.advance(at);
}

void VirtualBusNetwork::runUntil(Micros until) {
  for (Micros next = nextEvent(); next <= until; next = nextEvent()) runEventsAt(next);
  runEventsAt(until);
}

bool VirtualBusNetwork::runUntil(const std::function<bool()>& done, Micros limit) {
  while (!done()) {
    const Micros next = nextEvent();
    if (next > limit) return false;
    runEventsAt(next);
  }
  return true;
}

}  // namespace ostrel::canopen
