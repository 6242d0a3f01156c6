// The wait cursor: nested scopes, and the message box and file dialog, which show the normal cursor
// inside a scope and give the wait cursor back when they close.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/afx/FileDialog.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/testing/Driver.h"

namespace ostrel::afx::tests {
namespace {

TEST(WaitCursorTest, ShowsUntilTheOutermostScopeEnds) {
  testing::Driver driver;
  EXPECT_FALSE(driver.waitCursor());
  {
    const CWaitCursor outer;
    EXPECT_TRUE(driver.waitCursor());
    { const CWaitCursor inner; }
    EXPECT_TRUE(driver.waitCursor());
  }
  EXPECT_FALSE(driver.waitCursor());
}

TEST(WaitCursorTest, ABoxShowsTheNormalCursorAndGivesTheWaitCursorBack) {
  const struct {
    const char* box;
    std::function<void()> open;
  } cases[] = {
      {"message box", [] { CWnd().MessageBox("Busy?"); }},
      {"file dialog", [] { CFileDialog(TRUE).DoModal(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    testing::Driver driver;
    std::optional<bool> inBox, inTimerScope;
    const auto look = [&] {
      inBox = driver.waitCursor();
      // A timer's handler may open a scope of its own while the box is open.
      const CWaitCursor timerWork;
      inTimerScope = driver.waitCursor();
    };
    driver.onMessageBox([&](const MessageBoxRequest&) { return look(), IDOK; });
    driver.onFileDialog([&](const FileDialogRequest&) { return look(), std::optional<std::string>{}; });
    {
      const CWaitCursor wait;
      c.open();
      EXPECT_EQ(inBox, false);
      EXPECT_EQ(inTimerScope, true);
      EXPECT_TRUE(driver.waitCursor());
    }
    EXPECT_FALSE(driver.waitCursor());
    c.open();  // outside any scope the box leaves the normal cursor
    EXPECT_FALSE(driver.waitCursor());
  }
}

}  // namespace
}  // namespace ostrel::afx::tests
