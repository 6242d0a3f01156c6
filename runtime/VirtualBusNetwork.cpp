/*
 * Each step finds the earliest engine deadline or bus event, runs the virtual-clock bus to it
 * (delivering frames through Node::onFrame) and then advances every engine to it. waitFor bounds a
 * wait by kLongestWait of virtual time and ignores the blocking callback.
 */
#include "runtime/VirtualBusNetwork.h"

#include <algorithm>

namespace ostrel::runtime {

namespace {

canopen::Micros toMicros(can::SimulatedBus::Time t) { return std::chrono::duration_cast<canopen::Micros>(t); }

}  // namespace

VirtualBusNetwork::Node::Node(VirtualBusNetwork& net, std::unique_ptr<can::SimulatedEndpoint> endpoint)
    : network(net), port(std::move(endpoint)) {
  port->setReceiver(this);
}

void VirtualBusNetwork::Node::onFrame(const can::Frame& frame) {
  // Delivered inside SimulatedBus::runUntil, whose clock then stands at the frame's last bit.
  engine.receive(frame, std::max(engine.now(), toMicros(network.bus_.now())));
}

VirtualBusNetwork::VirtualBusNetwork(std::uint32_t bitrate_bps)
    : ownBus_(std::make_unique<can::SimulatedBus>(
          can::SimulatedBus::Options{.bitrate_bps = bitrate_bps, .clock = can::SimulatedBus::Clock::Virtual})),
      bus_(*ownBus_) {}

VirtualBusNetwork::VirtualBusNetwork(can::SimulatedBus& bus) : bus_(bus) {}

VirtualBusNetwork::~VirtualBusNetwork() {
  // Detached first, so that a bus passed in, which outlives the network, calls no destroyed node.
  for (auto& node : nodes_) node->port->setReceiver(nullptr);
}

std::size_t VirtualBusNetwork::addEngine() {
  nodes_.push_back(std::make_unique<Node>(*this, bus_.attach()));
  return nodes_.size() - 1;
}

canopen::Micros VirtualBusNetwork::now() const { return toMicros(bus_.now()); }

canopen::Micros VirtualBusNetwork::nextEvent() const {
  canopen::Micros next = canopen::kNever;
  for (const auto& node : nodes_) next = std::min(next, node->engine.nextDeadline());
  // Ceil to whole microseconds: the engine clock never runs ahead of the bus.
  if (const auto busNext = bus_.nextEvent()) next = std::min(next, std::chrono::ceil<canopen::Micros>(*busNext));
  return next;
}

void VirtualBusNetwork::runEventsAt(canopen::Micros at) {
  // An event due before now runs at now, so time never moves back.
  at = std::max(at, now());
  bus_.runUntil(at);
  for (auto& node : nodes_) node->engine.advance(at);
}

void VirtualBusNetwork::runUntil(canopen::Micros until) {
  // Events exactly at until run in the loop; the last call brings bus and engines to until even
  // when nothing was due.
  for (canopen::Micros next = nextEvent(); next <= until; next = nextEvent()) runEventsAt(next);
  runEventsAt(until);
}

bool VirtualBusNetwork::runUntil(const std::function<bool()>& done, canopen::Micros limit) {
  while (!done()) {
    const canopen::Micros next = nextEvent();
    // With nothing left, next is kNever, which exceeds any limit, so an idle network returns false
    // at once without moving time.
    if (next > limit) return false;
    runEventsAt(next);
  }
  return true;
}

bool VirtualBusNetwork::waitFor(const std::function<bool()>& ready, const std::function<bool()>&) {
  return runUntil(ready, now() + std::chrono::duration_cast<canopen::Micros>(kLongestWait));
}

}  // namespace ostrel::runtime
