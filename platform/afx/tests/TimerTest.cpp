// Window timers on the virtual clock: in order, once when late, and on behind a message box.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/TimerTable.h"
#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using Events = std::vector<std::string>;
using std::chrono::milliseconds;

// Keeps only the ids of the taken timers, in the order takeDue returned them, so that a test can
// compare that order.
std::vector<UINT_PTR> ids(const std::vector<TimerTable::Due>& due) {
  std::vector<UINT_PTR> out;
  for (const TimerTable::Due& d : due) out.push_back(d.id);
  return out;
}

// Timer 1 is due at 100 ms, 2 at 50 ms and 3 at 10 ms. Taking at 50 gives only 2, which falls due
// again at 100 beside 1; since 1 was set first, it comes first.
TEST(TimerTableTest, DueTimersComeEarliestFirstAndEquallyDueInTheOrderSet) {
  TimerTable timers;
  timers.set(1, milliseconds(100), milliseconds(0), nullptr);
  timers.set(2, milliseconds(50), milliseconds(0), nullptr);
  timers.set(3, milliseconds(0), milliseconds(0), nullptr);  // counts as 10 ms
  EXPECT_EQ(timers.nextDue(), milliseconds(10));
  EXPECT_TRUE(timers.kill(3));

  EXPECT_EQ(ids(timers.takeDue(milliseconds(50))), (std::vector<UINT_PTR>{2}));
  const std::vector<TimerTable::Due> both = timers.takeDue(milliseconds(100));
  EXPECT_EQ(ids(both), (std::vector<UINT_PTR>{1, 2}));

  // Timer 1 restarted at 120 ms is next due at 220. By 200, timer 2 is due again and comes out
  // once.
  timers.set(1, milliseconds(100), milliseconds(120), nullptr);  // restarted: the taken one is stale
  EXPECT_FALSE(timers.isCurrent(both[0]));
  EXPECT_TRUE(timers.isCurrent(both[1]));
  EXPECT_EQ(ids(timers.takeDue(milliseconds(200))), (std::vector<UINT_PTR>{2}));
  EXPECT_EQ(timers.nextDue(), milliseconds(220));
}

using Timers = SampleFixture;

// The split advance of 250 + 50 ms still brings the tick at 300. The 500 ms after Stop bring none,
// and the clock ends at 0 + 250 + 50 + 500 = 800.
TEST_F(Timers, FireOnTheVirtualClockUntilKilled) {
  ASSERT_TRUE(driver.click(kStart));
  driver.advance(milliseconds(250));
  driver.advance(milliseconds(50));
  ASSERT_TRUE(driver.click(kStop));
  driver.advance(milliseconds(500));
  EXPECT_EQ(dialog.events, (Events{"start", "tick 123 @100", "tick 123 @200", "tick 123 @300", "stop"}));
  EXPECT_EQ(driver.now(), milliseconds(800));
}

// A 40 ms timer over 100 ms fires at 40 and 80, so the procedure is called twice and nothing
// reaches OnTimer.
TEST_F(Timers, ATimerProcIsCalledInPlaceOfOnTimer) {
  static std::vector<std::pair<HWND, UINT_PTR>> calls;
  calls.clear();
  ASSERT_EQ(dialog.SetTimer(7, 40, [](HWND hwnd, UINT, UINT_PTR id, DWORD) { calls.emplace_back(hwnd, id); }), 7u);
  driver.advance(milliseconds(100));
  EXPECT_EQ(calls, (std::vector<std::pair<HWND, UINT_PTR>>{{dialog.m_hWnd, 7}, {dialog.m_hWnd, 7}}));
  EXPECT_TRUE(dialog.events.empty());
  EXPECT_EQ(dialog.m_code.SetTimer(8, 40), 0u);  // only the dialog's window has timers
}

// Busy runs from 100 to 450 ms, so the ticks due at 200, 300 and 400 come as one at 450. The next
// tick counts its period from there: 550.
TEST_F(Timers, ALateTimerIsDeliveredOnce) {
  ASSERT_TRUE(driver.click(kStart));
  driver.advance(milliseconds(100));
  ASSERT_TRUE(driver.click(kBusy));  // sleeps 350 ms: three periods pass unhandled
  EXPECT_EQ(dialog.events, (Events{"start", "tick 123 @100", "busy", "tick 123 @450"}));
  driver.advance(milliseconds(100));
  EXPECT_EQ(dialog.events.back(), "tick 123 @550");
}

// The three ticks arrive while the box is open, before its answer is handled.
TEST_F(Timers, KeepFiringWhileAMessageBoxIsOpen) {
  ASSERT_TRUE(driver.click(kStart));
  driver.onMessageBox([this](const MessageBoxRequest& box) {
    EXPECT_EQ(box.caption, "Question");
    EXPECT_EQ(box.text, "Proceed?");
    EXPECT_EQ(box.buttons(), (std::vector<int>{IDYES, IDNO}));
    EXPECT_FALSE(driver.click(kStop));  // the dialog takes no input meanwhile
    EXPECT_FALSE(driver.pressEscape());
    driver.advance(milliseconds(300));
    return IDNO;
  });
  ASSERT_TRUE(driver.click(kAsk));
  EXPECT_EQ(dialog.events, (Events{"start", "tick 123 @100", "tick 123 @200", "tick 123 @300", "no"}));
  EXPECT_EQ(driver.messageBoxes().size(), 1u);

  // An answer that is not one of the box's buttons makes the call throw.
  driver.onMessageBox([](const MessageBoxRequest&) { return IDOK; });  // not a button of this box
  EXPECT_THROW(driver.click(kAsk), std::logic_error);
}

}  // namespace
}  // namespace ostrel::afx::tests
