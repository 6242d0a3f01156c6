// Accessible names from the template: the label beside a field, or the caption above it, and
// the numbered names of a row of fields under one caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/afx/Accessibility.h"
#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using Accessibility = SampleFixture;

// Checks the names that the fixture's opened sample dialog gives its controls. A label beside a
// field names it when they share a row: "Slot No." at {16, 9, 28, 8} sits left of the slot combo
// at {47, 6, ...}. A caption above names a field when nothing lies between them: "Code (hex)" ends
// at y 62, and the edit starts at y 63.
TEST_F(Accessibility, TheSampleDialogsControlsAreNamedByTheirLabels) {
  const struct {
    int id;
    const char* name;
  } expected[] = {
      {kSlot, "Slot No."},   {kRate, "Baud Rate"}, {kNode, "Node ID"},
      {kCode, "Code (hex)"}, {kLines, ""},  // the edit and the buttons stand between it and any label
      {kStart, "Start"},
  };
  // The control id is streamed into each failure message, so a mismatch shows which control
  // failed.
  for (const auto& e : expected) EXPECT_EQ(driver.control(e.id).accessibleName(), e.name) << e.id;
  // The Start button's object name is its id written as text. A label has no id in the template
  // and gets an empty object name.
  EXPECT_EQ(driver.control(kStart).objectName(), "1003");
  // The first template control is the "Slot No." label.
  EXPECT_EQ(driver.window().controls().front()->objectName(), "");  // a label
}

// Each case builds a whole template and names only its last control, so the entries before it are
// labels and fields that compete for it or block it. In the second case, "SYNC ID (h)" at y 32
// shares the edit's row (y 30 to 43) and wins over "SYNC Timer" above. The drop-down's rectangle
// {70, 6, 40, 82} spans the edit's row at y 40, yet "Unit" still names the edit.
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
    // Arguments: caption "", size 200 by 200, font {10, ""}, no style or extended style, then the
    // case's controls, which are copied into the template.
    const DialogTemplate dialog{"", 200, 200, {10, ""}, 0, 0, c.controls};
    // The control is taken from dialog.controls, not from c.controls, so it is an element of the
    // template being searched.
    EXPECT_EQ(accessibleName(dialog, dialog.controls.back()), c.name) << c.layout;
  }
}

// The id must be present: the result of find_if is dereferenced without a check. The reference
// points into dialog.controls and stays valid only while that dialog lives.
const ControlTemplate& withId(const DialogTemplate& dialog, int id) {
  return *std::find_if(dialog.controls.begin(), dialog.controls.end(),
                       [id](const ControlTemplate& control) { return control.id == id; });
}

// Fields of one size and kind on one line, with nothing between them, share a caption and get
// numbers from left to right. In the second case, ids 1, 2 and 3 sit at x 79, 27 and 53. Sorted by
// x they are id 2, id 3, id 1, which gives "Data 3", "Data 1", "Data 2".
TEST(AccessibleNameTest, ARowOfEqualFieldsUnderOneCaptionIsNumberedAfterIt) {
  // All fields have the same size (24 by 12) and the same y (87); only x varies. Changing the size
  // or kind of one of them breaks the row, as the later cases show.
  const auto data = [](int id, int x) { return editBox(id, {x, 87, 24, 12}, 0); };
  const struct {
    const char* layout;
    std::vector<ControlTemplate> controls;
    std::vector<const char*> names;  // of the fields with ids 1, 2, ...
  } cases[] = {
      {"caption on the left of the row",
       {label("Data", {10, 89, 16, 8}), data(1, 27), data(2, 53), data(3, 79), data(4, 105)},
       {"Data 1", "Data 2", "Data 3", "Data 4"}},
      {"numbered left to right, not in template order",
       {data(1, 79), data(2, 27), label("Data", {10, 89, 16, 8}), data(3, 53)},
       {"Data 3", "Data 1", "Data 2"}},
      {"caption above the first field",
       {label("Bytes", {27, 76, 20, 8}), data(1, 27), data(2, 53)},
       {"Bytes 1", "Bytes 2"}},
      {"caption above spanning the row",
       {label("Data bytes", {27, 76, 60, 8}), data(1, 27), data(2, 53)},
       {"Data bytes 1", "Data bytes 2"}},
      {"each field with its own caption above",
       {label("SYNC Timer", {11, 79, 39, 8}), label("Send Times", {58, 79, 37, 8}), editBox(1, {9, 89, 42, 13}, 0),
        editBox(2, {56, 89, 42, 13}, 0)},
       {"SYNC Timer", "Send Times"}},
      {"a caption reaching into the second field's top is its own",
       {label("Index", {16, 55, 41, 15}), label("SubIndex", {67, 55, 48, 17}), editBox(1, {11, 71, 46, 12}, 0),
        editBox(2, {66, 71, 46, 12}, 0)},
       {"Index", "SubIndex"}},
      {"a control between two fields splits the row",
       {label("Data", {10, 89, 16, 8}), data(1, 27), pushButton(3, "Send", {53, 86, 20, 13}), data(2, 75)},
       {"Data", ""}},
      {"fields of another size are no row",
       {label("Data", {10, 89, 16, 8}), data(1, 27), editBox(2, {53, 87, 30, 12}, 0)},
       {"Data", ""}},
      {"fields of another kind are no row",
       {label("Data", {10, 89, 16, 8}), data(1, 27), comboBox(2, {53, 87, 24, 60}, CBS_DROPDOWN)},
       {"Data", ""}},
      {"a row with a field between it and the caption above stays unnamed",
       {label("Cob ID (hex)", {7, 54, 40, 8}), editBox(1, {11, 63, 32, 12}, 0), editBox(2, {11, 79, 15, 12}, 0),
        editBox(3, {31, 79, 15, 12}, 0)},
       {"Cob ID (hex)", "", ""}},
  };
  for (const auto& c : cases) {
    const DialogTemplate dialog{"", 200, 200, {10, ""}, 0, 0, c.controls};
    // The ids run from 1 to names.size(), and names[id - 1] is the expected name. The casts keep
    // the comparison and the index free of sign mismatches.
    for (int id = 1; id <= static_cast<int>(c.names.size()); ++id)
      EXPECT_EQ(accessibleName(dialog, withId(dialog, id)), c.names[static_cast<std::size_t>(id - 1)])
          << c.layout << ", field " << id;
  }
}

}  // namespace
}  // namespace ostrel::afx::tests
