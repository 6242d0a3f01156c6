// The file dialog: its filter string, and a dialog that waits on it.
#include <string>
#include <vector>

#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using Filters = std::vector<FileFilter>;

// A '|' separates each description from its pattern list, and ';' splits a pattern list. The
// trailing "||" adds no entry. A description with no pattern after it yields no filter at all.
TEST(FileFilterTest, DescriptionsAndPatternsAlternate) {
  EXPECT_EQ(parseFileFilter("EDS File (*.eds)|*.eds"), (Filters{{"EDS File (*.eds)", {"*.eds"}}}));
  EXPECT_EQ(parseFileFilter("Images|*.png;*.jpg|All Files (*.*)|*.*||"),
            (Filters{{"Images", {"*.png", "*.jpg"}}, {"All Files (*.*)", {"*.*"}}}));
  EXPECT_EQ(parseFileFilter(""), Filters{});
  EXPECT_EQ(parseFileFilter("No patterns"), Filters{});
}

using FileDialog = SampleFixture;

TEST_F(FileDialog, TheOperatorsChoiceOrCancelReachesTheProgram) {
  // The handler's return value is the outcome of the file dialog: a path means a file was chosen.
  // With no handler set, the dialog counts as cancelled.
  driver.onFileDialog([this](const FileDialogRequest& request) -> std::optional<std::string> {
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY);
    EXPECT_EQ(request.filters, (Filters{{"EDS File (*.eds)", {"*.eds"}}}));
    // While the file dialog is up, its owner refuses clicks: click returns false.
    EXPECT_FALSE(driver.click(kAsk));  // its owner takes no input meanwhile
    return "/srv/eds/io401.eds";
  });
  ASSERT_TRUE(driver.click(kOpen));
  driver.onFileDialog(nullptr);  // cancelled
  ASSERT_TRUE(driver.click(kOpen));
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"file /srv/eds/io401.eds", "no file"}));
  // Both requests are recorded, the cancelled one included. No message box was raised.
  EXPECT_EQ(driver.fileDialogs().size(), 2u);
  EXPECT_TRUE(driver.messageBoxes().empty());
}

}  // namespace
}  // namespace ostrel::afx::tests
