// Template order is z-order: the first control lies in front, and a hidden front button
// uncovers the one behind it. Controls that cannot be seen or used take no input.
#include <string>
#include <vector>

#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using StackedButtons = SampleFixture;
using Events = std::vector<std::string>;

TEST_F(StackedButtons, TheFrontButtonTakesTheClickUntilItIsHidden) {
  const Point place = centreOf(driver.control(kStart));
  EXPECT_EQ(driver.window().controlAt(place)->id(), kStart);
  EXPECT_FALSE(driver.click(kStop));

  ASSERT_TRUE(driver.clickAt(place));  // Start hides itself
  EXPECT_EQ(driver.window().controlAt(place)->id(), kStop);
  ASSERT_TRUE(driver.clickAt(place));  // Stop shows Start again
  EXPECT_FALSE(driver.click(kStop));
  EXPECT_EQ(dialog.events, (Events{"start", "stop"}));
}

TEST_F(StackedButtons, TwoNarrowButtonsCoverTheWideOneBehindThem) {
  EXPECT_FALSE(driver.click(kRemove));
  dialog.m_load.ShowWindow(SW_HIDE);  // uncovers Remove's right half
  ASSERT_TRUE(driver.click(kRemove));
  EXPECT_EQ(dialog.events, (Events{"remove"}));
  EXPECT_FALSE(driver.click(kRemove));  // Add and Load shown again
}

TEST_F(StackedButtons, HiddenDisabledAndCoveredControlsTakeNoInput) {
  dialog.m_start.EnableWindow(FALSE);  // still in front: it covers Stop
  EXPECT_FALSE(driver.click(kStart));
  EXPECT_FALSE(driver.click(kStop));
  EXPECT_FALSE(driver.clickAt(centreOf(driver.control(kStart))));

  dialog.m_code.ShowWindow(SW_HIDE);
  EXPECT_FALSE(driver.type(kCode, "3"));
  dialog.m_node.EnableWindow(FALSE);
  EXPECT_FALSE(driver.pick(kNode, 3));
  EXPECT_FALSE(driver.type(kNode, "3"));
  EXPECT_FALSE(driver.clickAt({20, 10}));  // a label lets the click through to nothing

  EXPECT_TRUE(dialog.events.empty());
  EXPECT_TRUE(dialog.typed.empty());
  EXPECT_EQ(driver.control(kCode).text(), "12");
  EXPECT_EQ(driver.control(kNode).selection(), 0);
}

}  // namespace
}  // namespace ostrel::afx::tests
