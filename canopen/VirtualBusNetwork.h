#pragma once
// Engines on a simulated bus in virtual time: the bus's wire model (bit timing, arbitration,
// faults, controller states) decides when each frame arrives, and the engines' deadlines and
// the bus's deliveries are run in time order. Nothing reads a clock or sleeps, so a transfer
// at 10 kbit/s takes its seconds of virtual time in microseconds of test time.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "can/SimulatedBus.h"
#include "canopen/Engine.h"

namespace ostrel::canopen {

class VirtualBusNetwork {
 public:
  // The bus must use the virtual clock and outlive the network.
  explicit VirtualBusNetwork(can::SimulatedBus& bus);
  VirtualBusNetwork(const VirtualBusNetwork&) = delete;
  VirtualBusNetwork& operator=(const VirtualBusNetwork&) = delete;
  ~VirtualBusNetwork();

  Engine& addEngine();
  Engine& engine(std::size_t i) { return nodes_[i]->engine; }
  // The node's port on the bus, to change its controller state.
  can::SimulatedEndpoint& endpoint(std::size_t i) { return *nodes_[i]->port; }

  void runUntil(Micros until);
  void runFor(Micros span) { runUntil(now() + span); }
  // Runs events in time order until `done()` holds (checked after each) or the next event lies
  // beyond `limit`; true when done. Time stops at the event that completed it, so a caller
  // waiting for an answer spends exactly the virtual time the answer took.
  bool runUntil(const std::function<bool()>& done, Micros limit);
  Micros now() const;

 private:
  struct Node final : can::BusReceiver, FrameSink {
    Node(VirtualBusNetwork& net, std::unique_ptr<can::SimulatedEndpoint> endpoint);
    void onFrame(const can::Frame& frame) override;
    void onBusState(can::BusState) override {}
    void send(const can::Frame& frame) override { port->send(frame); }
    void dropUnsent() override { port->dropUnsent(); }
    VirtualBusNetwork& network;
    std::unique_ptr<can::SimulatedEndpoint> port;
    Engine engine{*this};
  };

  // The time of the next delivery or deadline (kNever: none).
  Micros nextEvent() const;
  void runEventsAt(Micros at);

  can::SimulatedBus& bus_;
  std::vector<std::unique_ptr<Node>> nodes_;
};

}  // namespace ostrel::canopen
