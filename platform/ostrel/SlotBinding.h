#pragma once
// How a slot's bus is made when the slot starts in real time. OSTREL_SLOT<n> (n = 0..7) says:
//   unset or "sim"      a simulated bus in real time with the bit timing of the slot's rate; its
//                       wire is where simulated devices join (see SimulatedNetwork.h)
//   "sim:untimed"       the same without the bit-timing model: frames arrive at once
//   "plugin:interface"  a Qt SerialBus CAN device, e.g. "socketcan:can0" (when the library is
//                       built with the Qt transport)
// Anything else, or a device that does not open, leaves the slot without a bus.

#include <cstdint>
#include <memory>
#include <string>

#include "can/Bus.h"
#include "can/SimulatedBus.h"

namespace ostrel::library {

// The OSTREL_SLOT<n> value of a slot, "sim" when unset.
std::string slotBinding(std::uint8_t slot);

// A slot's bus, open for its threaded runtime.
class SlotBus {
 public:
  virtual ~SlotBus() = default;
  virtual can::Bus& bus() = 0;
  // The simulated wire behind the bus; nullptr for a real bus.
  virtual can::SimulatedBus* simulatedWire() { return nullptr; }
};

// The bus a binding names at the given rate; nullptr when there is none to be had.
std::unique_ptr<SlotBus> openSlotBus(const std::string& binding, std::uint32_t bitrate_bps);

}  // namespace ostrel::library
