// Accessible names from the template: the label beside a field, or the caption above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/Accessibility.h"
#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using Accessibility = SampleFixture;

TEST_F(Accessibility, TheSampleDialogsControlsAreNamedByTheirLabels) {
  const struct {
    int id;
    const char* name;
  } expected[] = {
      {kSlot, "Slot No."}, {kRate, "Baud Rate"}, {kNode, "Node ID"}, {kCode, "Code (hex)"},
      {kLines, ""},  // the edit and the buttons stand between it and any label
      {kStart, "Start"},
  };
  for (const auto& e : expected) EXPECT_EQ(driver.control(e.id).accessibleName(), e.name) << e.id;
  EXPECT_EQ(driver.control(kStart).objectName(), "1003");
  EXPECT_EQ(driver.window().controls().front()->objectName(), "");  // a label
}

TEST(AccessibleNameTest, TheNearestLabelLeftOrAboveNamesTheLastControl) {
  const struct {
    const char* layout;
    std::vector<ControlTemplate> controls;
    const char* name;
  } cases[] = {
      {"label on the left in the row",
       {label("Master ID", {9, 38, 31, 8}), comboBox(1, {47, 37, 63, 68}, CBS_DROPDOWN)},
       "Master ID"},
      {"the label on the left before the caption above",
       {label("SYNC Timer", {50, 20, 40, 8}), label("SYNC ID (h)", {12, 32, 38, 8}), editBox(1, {54, 30, 42, 13}, 0)},
       "SYNC ID (h)"},
      {"wrapped caption above, blanks collapsed",
       {label("  Index(hex) \n0000 ~ FFFF", {16, 55, 41, 15}), editBox(1, {11, 71, 46, 12}, 0)},
       "Index(hex) 0000 ~ FFFF"},
      {"a field on the left: the caption above names it",
       {label("SubIndex(hex)", {67, 55, 48, 17}), editBox(1, {11, 72, 46, 12}, 0), editBox(2, {66, 72, 46, 12}, 0)},
       "SubIndex(hex)"},
      {"a field between the caption and the control",
       {label("Cob ID (hex)", {7, 54, 40, 8}), editBox(1, {11, 63, 32, 12}, 0), editBox(2, {11, 79, 15, 12}, 0)},
       ""},
      {"a combo box's list does not belong to its row",
       {label("Unit", {40, 42, 25, 8}), comboBox(1, {70, 6, 40, 82}, CBS_DROPDOWN), editBox(2, {120, 40, 30, 12}, 0)},
       "Unit"},
      {"a button is no label", {pushButton(1, "Send", {7, 10, 30, 13}), editBox(2, {40, 10, 30, 12}, 0)}, ""},
  };
  for (const auto& c : cases) {
    const DialogTemplate dialog{"", 200, 200, {10, ""}, 0, 0, c.controls};
    EXPECT_EQ(accessibleName(dialog, dialog.controls.back()), c.name) << c.layout;
  }
}

}  // namespace
}  // namespace ostrel::afx::tests
