// The Slot No. selector tells, while the pointer rests on it, which bus each slot is bound to and
// by whom, as the library says it; a screen reader reads the same after the control id.
#include <gtest/gtest.h>

#include <string>

#include "console/ConsoleSettings.h"
#include "tests/programs/ProgramTable.h"

namespace ostrel::console::tests {
namespace {

class SlotBindingsTip : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(SlotBindingsTip, NamesEachSlotsBusAndWhoBoundIt) {
  ProgramFixture fixture(GetParam());
  fixture.library.answerBinding(0, "socketcan:can0 (--slot)");
  fixture.library.answerBinding(6, "no bus: /etc/ostrel/slots.conf:2: slot 6 is bound twice");
  fixture.open();

  const std::string tip =
      "Slot 0: socketcan:can0 (--slot)\nSlot 1: sim (default)\nSlot 2: sim (default)\nSlot 3: sim (default)\n"
      "Slot 4: sim (default)\nSlot 5: sim (default)\n"
      "Slot 6: no bus: /etc/ostrel/slots.conf:2: slot 6 is bound twice\nSlot 7: sim (default)";
  const afx::Control& slots = fixture.driver.control(kSlotSelector);
  EXPECT_EQ(slots.tip(), tip);
  EXPECT_EQ(slots.accessibleDescription(), tip);
  // The other controls have no words to add.
  for (const auto& control : fixture.driver.window().controls()) {
    if (control.get() == &slots) continue;
    EXPECT_EQ(control->accessibleDescription(), "") << control->id();
  }

  // Initial Master looks the bindings up again, as the library does when the slot starts.
  fixture.library.answerBinding(6, "sim:untimed (OSTREL_SLOT6)");
  fixture.driver.click(kInitialMasterButton);
  EXPECT_NE(slots.tip().find("\nSlot 6: sim:untimed (OSTREL_SLOT6)\nSlot 7: "), std::string::npos) << slots.tip();
}

INSTANTIATE_TEST_SUITE_P(Programs, SlotBindingsTip, ::testing::ValuesIn(programs()), programName);

}  // namespace
}  // namespace ostrel::console::tests
