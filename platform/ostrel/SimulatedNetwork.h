#pragma once
// Where simulated devices join a running slot. A slot in virtual time offers its network (each
// device on an engine of its own there); a slot on the sim binding in real time offers its
// simulated wire (attach() an endpoint and run the device's engine on a runtime::EngineThread
// over it, or a runtime::ThreadedHost on the wire).
// Devices must leave before the slot shuts down.

#include <cstdint>

#include "can/SimulatedBus.h"
#include "runtime/VirtualBusNetwork.h"

namespace ostrel::library {

struct SimulatedNetwork {
  runtime::VirtualBusNetwork* virtualNetwork = nullptr;
  can::SimulatedBus* wire = nullptr;
};

// Both nullptr for a slot that is not running or runs on a real bus.
SimulatedNetwork simulatedNetwork(std::uint8_t slot);

}  // namespace ostrel::library
