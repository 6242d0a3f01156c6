/*
 * Builds the eight Slot objects once and reaches running slots only through Slot::use, which takes
 * the shared lock or, inside the slot's own handler, runs directly.
 */
#include "platform/ostrel/SlotTable.h"

#include "platform/ostrel/SimulatedNetwork.h"
#include "platform/ostrel/Testing.h"

namespace ostrel::library {

SlotTable::SlotTable() {
  for (std::uint8_t n = 0; n < kSlotCount; ++n) slots_[n] = std::make_unique<Slot>(n);
}

SlotTable& SlotTable::instance() {
  static SlotTable table;
  return table;
}

SimulatedNetwork simulatedNetwork(std::uint8_t slot) {
  SimulatedNetwork network;
  // at() does not check the number, so an out-of-range slot returns both nullptr here.
  if (slot >= kSlotCount) return network;
  SlotTable::instance().at(slot).use([&](RunningSlot& s) {
    network = {.virtualNetwork = s.virtualNetwork(), .wire = s.simulatedWire()};
    return ResultCode::Ok;
  });
  return network;
}

namespace testing {

void useVirtualTime(bool on) { SlotTable::instance().useVirtualTime(on); }
void useSimulatedDevices(bool on) { SlotTable::instance().useSimulatedDevices(on); }

void advance(canopen::Micros span) {
  // A slot that is not running, or runs in real time with no virtual network, is passed over.
  for (std::uint8_t n = 0; n < kSlotCount; ++n) {
    SlotTable::instance().at(n).use([span](RunningSlot& s) {
      if (runtime::VirtualBusNetwork* network = s.virtualNetwork()) network->runFor(span);
      return ResultCode::Ok;
    });
  }
}

}  // namespace testing

}  // namespace ostrel::library
