#pragma once
// The library's switch for tests: slots in virtual time. A slot started while it is on runs on a
// VirtualBusNetwork: its engine on a simulated bus at the slot's bit rate, driven by the thread that
// calls in (a waiting operation runs the network until its answer is there). Virtual slots are
// used from one thread at a time. Simulated devices join through SimulatedNetwork.h.

#include "canopen/Time.h"

namespace ostrel::library::testing {

// Slots started from now on run in virtual time (on) or on their binding in real time (off).
void useVirtualTime(bool on);
// Slots on a simulated bus started from now on get the simulated network's CiA 401 devices at
// node IDs 1..4 (on, the default) or an empty bus for the test's own devices (off).
void useSimulatedDevices(bool on);
// Lets virtual time pass on every running virtual slot, running what falls due (handlers too).
void advance(canopen::Micros span);

}  // namespace ostrel::library::testing
