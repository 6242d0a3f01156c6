#pragma once
// Engines on a simulated bus in virtual time: the bus's wire model (bit timing, arbitration,
// faults, controller states) decides when each frame arrives, and the engines' deadlines and
// the bus's deliveries are run in time order. Nothing reads a clock or sleeps, so a transfer
// at 10 kbit/s takes its seconds of virtual time in microseconds of test time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "can/SimulatedBus.h"
#include "canopen/Engine.h"
#include "runtime/EngineHost.h"

namespace ostrel::runtime {

class VirtualBusNetwork final : public EngineHost {
 public:
  // On a bus of its own, with the virtual clock.
  explicit VirtualBusNetwork(std::uint32_t bitrate_bps);
  // On `bus`, which must use the virtual clock and outlive the network.
  explicit VirtualBusNetwork(can::SimulatedBus& bus);
  VirtualBusNetwork(const VirtualBusNetwork&) = delete;
  VirtualBusNetwork& operator=(const VirtualBusNetwork&) = delete;
  ~VirtualBusNetwork() override;

  std::size_t addEngine() override;
  // Runs task at once: the caller's thread is the network's.
  void runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) override { task(engine(number)); }
  // On the network's thread only.
  canopen::Engine& engine(std::size_t i) { return nodes_.at(i)->engine; }
  // The node's port on the bus, to change its controller state.
  can::SimulatedEndpoint& endpoint(std::size_t i) { return *nodes_[i]->port; }

  void runUntil(canopen::Micros until);
  void runFor(canopen::Micros span) { runUntil(now() + span); }
  // Runs events in time order until `done()` holds (checked after each) or the next event lies
  // beyond `limit`; true when done. Time stops at the event that completed it, so a caller
  // waiting for an answer spends exactly the virtual time the answer took.
  bool runUntil(const std::function<bool()>& done, canopen::Micros limit);
  canopen::Micros now() const;

 protected:
  bool waitFor(const std::function<bool()>& ready, const std::function<bool()>& block) override;

 private:
  struct Node final : can::BusReceiver, canopen::FrameSink {
    Node(VirtualBusNetwork& net, std::unique_ptr<can::SimulatedEndpoint> endpoint);
    void onFrame(const can::Frame& frame) override;
    void onBusState(can::BusState) override {}
    void send(const can::Frame& frame) override { port->send(frame); }
    void dropUnsent() override { port->dropUnsent(); }
    VirtualBusNetwork& network;
    std::unique_ptr<can::SimulatedEndpoint> port;
    canopen::Engine engine{*this};
  };

  // The time of the next delivery or deadline (kNever: none).
  canopen::Micros nextEvent() const;
  void runEventsAt(canopen::Micros at);

  std::unique_ptr<can::SimulatedBus> ownBus_;
  can::SimulatedBus& bus_;
  std::vector<std::unique_ptr<Node>> nodes_;
};

}  // namespace ostrel::runtime
