// Message-map routing between a shared dialog and the dialogs derived from it: buttons the shared
// dialog routes by ids its derived dialogs give at run time, and the derived dialog's own entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/Afx.h"
#include "platform/afx/testing/Driver.h"

namespace ostrel::afx::tests {
namespace {

using Events = std::vector<std::string>;

constexpr UINT kRoutingTemplate = 902;
constexpr int kFirst = 1030;
constexpr int kSecond = 1031;
constexpr int kOwn = 1032;

const DialogResource kRoutingDialog{
    kRoutingTemplate,
    {"Routing",
     120,
     40,
     {10, "System"},
     WS_POPUP | WS_CAPTION,
     0,
     {pushButton(kFirst, "First", {5, 5, 30, 13}), pushButton(kSecond, "Second", {40, 5, 30, 13}),
      pushButton(kOwn, "Own", {75, 5, 30, 13})}}};

// Routes its Stop button by the id a derived dialog sets, as the shared console routes a
// program's buttons.
class SharedDlg : public CDialog {
 public:
  SharedDlg() : CDialog(kRoutingTemplate) {}
  int stopButton = 0;  // 0: none
  Events events;

 protected:
  afx_msg void OnStop() { events.push_back("shared stop"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SharedDlg, CDialog)
ON_BN_CLICKED_ID_OF(stopButton, OnStop)
END_MESSAGE_MAP()

class DerivedDlg : public SharedDlg {
 protected:
  afx_msg void OnOwn() { events.push_back("own"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedDlg, SharedDlg)
ON_BN_CLICKED(kOwn, OnOwn)
END_MESSAGE_MAP()

TEST(MessageMapTest, ARunTimeIdRoutesTheButtonItNamesAtEachMessage) {
  testing::Driver driver;
  DerivedDlg dialog;
  driver.open(dialog);

  // No button named yet: no id routes to the shared handler, the id 0 of a command included.
  ASSERT_TRUE(driver.click(kFirst));
  dialog.SendMessage(WM_COMMAND, commandParam(0, BN_CLICKED));
  EXPECT_TRUE(dialog.events.empty());

  dialog.stopButton = kFirst;
  ASSERT_TRUE(driver.click(kFirst));
  ASSERT_TRUE(driver.click(kSecond));
  dialog.stopButton = kSecond;
  ASSERT_TRUE(driver.click(kFirst));
  ASSERT_TRUE(driver.click(kSecond));
  ASSERT_TRUE(driver.click(kOwn));  // the derived dialog's entries route beside the shared one's
  EXPECT_EQ(dialog.events, (Events{"shared stop", "shared stop", "own"}));
}

}  // namespace
}  // namespace ostrel::afx::tests
