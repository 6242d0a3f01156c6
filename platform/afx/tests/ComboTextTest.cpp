// What a combo box's edit field shows is what the program uses: typed text that names an entry
// selects it, text that names none is refused once the focus moves on.
#include <string>
#include <vector>

#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using ComboText = SampleFixture;
using Events = std::vector<std::string>;

TEST_F(ComboText, TypedTextSelectsTheEntryItNamesAndOtherTextIsRefused) {
  const struct {
    const char* typed;  // after the field's text was selected whole; "\b" is backspace
    const char* whileTyping;
    int selection;
    Events events;
    const char* afterFocusMoved;
  } cases[] = {
      {"9", "9", 8, {"node 8"}, "    9"},
      {" 42 ", " 42 ", 41, {"node 3", "node 41"}, "  42"},  // blanks are no part of a name
      {"128", "128", 0, {"node 11", "node 0"}, "    1"},    // "12" named an entry on the way
      {"1", "1", 0, {}, "    1"},                           // the entry already selected
      {"abc", "abc", 0, {}, "    1"},
      {"\b", "", 0, {}, "    1"},
  };
  for (const auto& c : cases) {
    dialog.m_node.SetCurSel(0);
    dialog.events.clear();
    ASSERT_TRUE(driver.select(kNode, {0, 100}));
    ASSERT_TRUE(driver.type(kNode, c.typed));
    EXPECT_EQ(driver.control(kNode).text(), c.whileTyping) << c.typed;
    EXPECT_EQ(driver.control(kNode).selection(), c.selection) << c.typed;
    ASSERT_TRUE(driver.focus(kCode));
    EXPECT_EQ(driver.control(kNode).text(), c.afterFocusMoved) << c.typed;
    EXPECT_EQ(driver.control(kNode).selection(), c.selection) << c.typed;
    EXPECT_EQ(dialog.events, c.events) << c.typed;
  }
}

// Pressed while the field holds text that names nothing, a button sees the field's entry again.
TEST_F(ComboText, AButtonPressedAfterRefusedTextFindsTheFieldShowingItsEntry) {
  ASSERT_TRUE(driver.pick(kNode, 2));
  ASSERT_TRUE(driver.select(kNode, {0, 100}));
  ASSERT_TRUE(driver.type(kNode, "3q"));
  ASSERT_TRUE(driver.click(kStart));
  EXPECT_EQ(driver.control(kNode).text(), "    3");
  EXPECT_EQ(dialog.events, (Events{"node 2", "start"}));
}

// Text set whole, as assistive technology sets it, goes in as typed: through the filter, and
// selecting the entry it names.
TEST_F(ComboText, TextSetWholeIsTyped) {
  ASSERT_TRUE(driver.setText(kNode, "7"));
  EXPECT_EQ(driver.control(kNode).selection(), 6);
  EXPECT_EQ(dialog.events, (Events{"node 6"}));
  // "1" on the way to "10" names an entry of its own: the program hears only of the last.
  ASSERT_TRUE(driver.setText(kNode, "10"));
  EXPECT_EQ(dialog.events, (Events{"node 6", "node 9"}));

  dialog.typed.clear();
  dialog.m_code.SetWindowText("1234");
  ASSERT_TRUE(driver.setText(kCode, "1x5"));  // the sample's filter drops 'x'
  EXPECT_EQ(driver.control(kCode).text(), "15");
  EXPECT_EQ(dialog.typed, (std::vector<std::pair<int, char32_t>>{{kCode, U'x'}, {kCode, U'5'}}));
  ASSERT_TRUE(driver.setText(kCode, "5"));
  EXPECT_EQ(driver.control(kCode).text(), "5");
  EXPECT_EQ(dialog.typed.back(), (std::pair<int, char32_t>{kCode, U'\b'}));

  dialog.m_code.EnableWindow(FALSE);
  EXPECT_FALSE(driver.setText(kCode, "77"));
  EXPECT_EQ(driver.control(kCode).text(), "5");
}

}  // namespace
}  // namespace ostrel::afx::tests
