#pragma once
// What the Slot No. selector says of each slot's bus while the pointer rests on it: the binding
// the library would take and who gave it (--slot, OSTREL_SLOTn, a slots.conf line, the default),
// one line a slot: "Slot 0: socketcan:can0 (--slot)\nSlot 1: sim (default)".

#include <string>

namespace ostrel::console {

// The lines of slots 0 to slots - 1, as the library words them.
std::string SlotBindingsTip(int slots);

}  // namespace ostrel::console
