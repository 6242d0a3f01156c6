#pragma once
// How a slot's bus is made when the slot starts in real time. Its binding (SlotConfig.h says
// where it comes from) is:
//   "sim"               a simulated bus in real time with the bit timing of the slot's rate; its
//                       wire is where simulated devices join (see SimulatedNetwork.h)
//   "sim:untimed"       the same without the bit-timing model: frames arrive at once
//   "plugin:interface"  a Qt SerialBus CAN device, e.g. "socketcan:can0" (when the library is
//                       built with the Qt transport)
//   "replay:<file>[,speed=<factor>]"
//                       a player of a recorded trace (candump log or pcapng, as the frame trace
//                       writes them), at the recorded pace divided by the factor (default 1);
//                       see TraceReplay.h. A slot in virtual time plays it in virtual time.
// Anything else, or a device that does not open, leaves the slot without a bus.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "can/Bus.h"
#include "can/SimulatedBus.h"
#include "platform/ostrel/SlotConfig.h"
#include "platform/ostrel/TraceReplay.h"

namespace ostrel::library {

// What Ostrel_SlotBind gave a slot (a program's --slot); nullopt forgets it. Any thread.
void setCommandLineBinding(std::uint8_t slot, std::optional<std::string> binding);
// The slot's binding from the command line, the environment or the slots.conf files.
SlotChoice slotBinding(std::uint8_t slot);

// A slot's bus, open for its threaded runtime.
class SlotBus {
 public:
  virtual ~SlotBus() = default;
  virtual can::Bus& bus() = 0;
  // The simulated wire behind the bus; nullptr for a real bus.
  virtual can::SimulatedBus* simulatedWire() { return nullptr; }
};

// Whether the binding is of the replay: kind, well formed or not.
bool isReplayBinding(const std::string& binding);
// The trace a replay: binding names, opened at its first frame; nullopt, after one line on
// standard error saying why, when the binding is malformed or its file holds no trace to play.
std::optional<ReplaySource> openReplaySource(std::uint8_t slot, const SlotChoice& choice);

// The bus a binding names at the given rate; nullptr when there is none to be had (the slot is
// unbound, or its bus does not open), after one line on standard error saying why.
std::unique_ptr<SlotBus> openSlotBus(std::uint8_t slot, const SlotChoice& choice, std::uint32_t bitrate_bps);

}  // namespace ostrel::library
