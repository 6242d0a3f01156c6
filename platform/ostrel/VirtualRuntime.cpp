/*
 * Drives the slot's engine and its peers on a virtual-clock simulated bus from the calling thread,
 * so run executes the task at once, and only advance and waitFor move virtual time.
 */
#include "platform/ostrel/VirtualRuntime.h"

namespace ostrel::library {

VirtualRuntime::VirtualRuntime(std::uint32_t bitrate_bps)
    : bus_({.bitrate_bps = bitrate_bps, .clock = can::SimulatedBus::Clock::Virtual}), engine_(network_.addEngine()) {}

VirtualRuntime::~VirtualRuntime() = default;

void VirtualRuntime::run(const std::function<void()>& task) { task(); }

void VirtualRuntime::advance(canopen::Micros span) { network_.runFor(span); }

bool VirtualRuntime::waitFor(const std::function<bool()>& ready, const std::function<bool()>&) {
  // Runs the network until ready holds or kLongestWait of virtual time has passed from now, and
  // returns runUntil's result.
  return network_.runUntil(ready, network_.now() + std::chrono::duration_cast<canopen::Micros>(kLongestWait));
}

}  // namespace ostrel::library
