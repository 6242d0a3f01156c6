// Combo boxes and list boxes: sorted inserts, and which selections notify the dialog.
#include <string>
#include <vector>

#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using Lists = SampleFixture;
using Items = std::vector<std::string>;

// The padding makes plain text order match numeric order. A blank (0x20) sorts before any digit,
// so "    9" comes before "  10". Node n therefore sits at index n - 1.
TEST_F(Lists, SortedSelectorsPutBlankPaddedNumbersInNumericOrder) {
  // Filled from 127 down to 1 and from 7 down to 0, and from the template in any order.
  const Items& nodes = driver.control(kNode).items();
  ASSERT_EQ(nodes.size(), 127u);
  for (const int node : {1, 9, 10, 42, 99, 100, 127}) {
    const std::string padding = node < 10 ? "    " : node < 100 ? "  " : "";
    EXPECT_EQ(nodes[static_cast<std::size_t>(node - 1)], padding + std::to_string(node));
  }
  EXPECT_EQ(driver.control(kSlot).items(), (Items{"0", "1", "2", "3", "4", "5", "6", "7"}));
  // The template lists the rates as 1000, 10 and 125. CBS_SORT reorders them, and the leading
  // blanks put them in numeric order.
  EXPECT_EQ(driver.control(kRate).items(), (Items{"    10 kbps", "  125 kbps", "1000 kbps"}));
}

// Setting the selection from the program sends no notification, but every pick through the driver
// does, even of the entry already selected.
TEST_F(Lists, TheProgramsSelectionIsSilentWhileAUsersPickNotifies) {
  // OnInitDialog selected the first entries with CB_SETCURSEL.
  EXPECT_TRUE(dialog.events.empty());
  EXPECT_EQ(driver.control(kNode).selection(), 0);
  EXPECT_EQ(driver.control(kNode).text(), "    1");

  // Picking by text needs the exact padded text. "  42" is index 41, which gives "node 41".
  ASSERT_TRUE(driver.pick(kNode, "  42"));
  EXPECT_EQ(driver.control(kNode).text(), "  42");
  dialog.m_node.SetCurSel(5);
  EXPECT_EQ(driver.control(kNode).text(), "    6");
  ASSERT_TRUE(driver.pick(kNode, 5));  // chosen again: notifies all the same
  EXPECT_EQ(dialog.events, (Items{"node 41", "node 5"}));

  // A selection of -1 returns CB_ERR, leaves no selection and empties the field. 127 is past the
  // last index, 126.
  EXPECT_EQ(dialog.m_node.SetCurSel(-1), CB_ERR);
  EXPECT_EQ(dialog.m_node.GetCurSel(), CB_ERR);
  EXPECT_EQ(driver.control(kNode).text(), "");
  EXPECT_EQ(dialog.m_node.SetCurSel(127), CB_ERR);
  EXPECT_FALSE(driver.pick(kNode, 127));
  // "42" without its blanks names no entry, so the pick fails and no event is added.
  EXPECT_FALSE(driver.pick(kNode, "42"));
  EXPECT_EQ(dialog.events.size(), 2u);
}

// The list box sorts without regard to case: "Alpha", "beta", "SYNC...". Within the SYNC lines,
// "100" comes before "80" because '1' comes before '8'.
TEST_F(Lists, ListLinesStandInCaseInsensitiveOrderAndTheSelectionFollowsItsLine) {
  for (const char* line : {"SYNC: 80 , Timer: 1000 , Times: 10", "beta", "SYNC: 100 , Timer: 5 , Times: 1", "Alpha"})
    dialog.m_lines.AddString(line);
  EXPECT_EQ(driver.control(kLines).items(),
            (Items{"Alpha", "beta", "SYNC: 100 , Timer: 5 , Times: 1", "SYNC: 80 , Timer: 1000 , Times: 10"}));

  ASSERT_EQ(dialog.m_lines.SetCurSel(1), 1);  // "beta"
  // "aardvark" goes in at index 0, which moves the selected "beta" from 1 to 2.
  EXPECT_EQ(dialog.m_lines.AddString("aardvark"), 0);
  // The second "beta" lands after the first, at 3, so the selection stays at 2.
  EXPECT_EQ(dialog.m_lines.AddString("beta"), 3);  // after its equal
  EXPECT_EQ(dialog.m_lines.GetCurSel(), 2);
  EXPECT_EQ(dialog.m_lines.GetCount(), 6);
  EXPECT_TRUE(dialog.events.empty());

  // Picking a line notifies the dialog because the sample's list box has LBS_NOTIFY.
  ASSERT_TRUE(driver.pick(kLines, 4));  // LBS_NOTIFY
  EXPECT_EQ(dialog.events, (Items{"line 4"}));

  // Resetting the content also clears the selection, so GetCurSel returns LB_ERR.
  dialog.m_lines.SendMessage(LB_RESETCONTENT);
  EXPECT_EQ(dialog.m_lines.GetCount(), 0);
  EXPECT_EQ(dialog.m_lines.GetCurSel(), LB_ERR);
}

}  // namespace
}  // namespace ostrel::afx::tests
