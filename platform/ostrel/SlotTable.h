#pragma once
// The process's eight slots. Destroyed at exit, it stops every slot still running before the
// rest of the process's static data goes, so that no handler runs during exit.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/ostrel/Slot.h"
#include "platform/ostrel/SlotCount.h"

namespace ostrel::library {

class SlotTable {
 public:
  static SlotTable& instance();

  // number < kSlotCount.
  Slot& at(std::uint8_t number) { return *slots_[number]; }

  // Slots started from now on run in virtual time (Testing.h).
  void useVirtualTime(bool on) { virtualTime_.store(on); }
  bool virtualTime() const { return virtualTime_.load(); }
  // Slots on a simulated bus started from now on get the simulated network's devices (Testing.h).
  void useSimulatedDevices(bool on) { simulatedDevices_.store(on); }
  bool simulatedDevices() const { return simulatedDevices_.load(); }

 private:
  SlotTable();

  std::atomic<bool> virtualTime_{false};
  std::atomic<bool> simulatedDevices_{true};
  std::array<std::unique_ptr<Slot>, kSlotCount> slots_;
};

}  // namespace ostrel::library
