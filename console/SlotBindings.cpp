#include "console/SlotBindings.h"

#include "ostrel/Ostrel.h"

namespace ostrel::console {

std::string SlotBindingsTip(int slots) {
  std::string tip;
  for (int slot = 0; slot < slots; ++slot) {
    char binding[512];
    // A refusal leaves the line empty, not the buffer's leftovers.
    if (Ostrel_SlotBindingText(static_cast<std::uint8_t>(slot), binding, sizeof binding) != OSTREL_OK)
      binding[0] = '\0';
    tip += (slot == 0 ? "Slot " : "\nSlot ") + std::to_string(slot) + ": " + binding;
  }
  return tip;
}

}  // namespace ostrel::console
