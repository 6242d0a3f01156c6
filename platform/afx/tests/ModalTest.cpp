// How a dialog ends: Enter, Escape, the window's close and the caption's OK button, each with
// OnDestroy; the default push button; and DoModal from the application object.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using Events = std::vector<std::string>;
using std::chrono::milliseconds;

// Each case opens a fresh dialog, starts the timer with Start and types into the edit, then ends
// the dialog one way. Enter and the caption's OK give IDOK; Escape and close give IDCANCEL. Every
// way destroys the window, so OnDestroy runs once and m_code loses its handle.
TEST(ModalTest, EnterEscapeAndClosingEndTheDialogWithOnDestroy) {
  const struct {
    const char* way;
    // A pointer to a Driver member converts into this std::function, and c.end(driver) calls it on
    // the driver.
    std::function<bool(testing::Driver&)> end;
    INT_PTR result;
  } cases[] = {
      {"Enter", &testing::Driver::pressEnter, IDOK},
      {"Escape", &testing::Driver::pressEscape, IDCANCEL},
      {"close", &testing::Driver::close, IDCANCEL},
      {"caption OK", &testing::Driver::pressCaptionOk, IDOK},
  };
  for (const auto& c : cases) {
    testing::Driver driver;
    SampleDlg dialog;
    driver.open(dialog);
    ASSERT_TRUE(driver.click(kStart));
    ASSERT_TRUE(driver.type(kCode, "3"));  // the focus is on the edit

    ASSERT_TRUE(c.end(driver)) << c.way;
    EXPECT_FALSE(driver.isOpen()) << c.way;
    EXPECT_EQ(driver.result(), c.result) << c.way;
    EXPECT_EQ(dialog.events, (Events{"start", "destroy"})) << c.way;
    EXPECT_EQ(dialog.m_code.m_hWnd, nullptr) << c.way;
    // The 100 ms timer would have fired by now. Since the window is gone, no tick is added.
    driver.advance(milliseconds(500));  // the timer went with the window
    EXPECT_EQ(dialog.events.size(), 2u) << c.way;
  }
}

// With kDefaultButtonDialog defined, CDialog(901) finds this layout. Id 4242, defined nowhere,
// makes DoModal return -1 below.
constexpr UINT kDefaultButtonTemplate = 901;
constexpr int kApply = 1020;

const DialogResource kDefaultButtonDialog{
    kDefaultButtonTemplate,
    {"Default",
     100,
     40,
     {10, "System"},
     WS_POPUP | WS_CAPTION,
     0,
     {pushButton(kApply, "Apply", {10, 10, 40, 13}, BS_DEFPUSHBUTTON | WS_TABSTOP)}}};

class DefaultButtonDlg : public CDialog {
 public:
  DefaultButtonDlg() : CDialog(kDefaultButtonTemplate) {}
  int applied = 0;

 protected:
  afx_msg void OnApply() { ++applied; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DefaultButtonDlg, CDialog)
ON_BN_CLICKED(kApply, OnApply)
END_MESSAGE_MAP()

TEST(ModalTest, EnterPressesTheDefaultButtonInsteadOfEnding) {
  testing::Driver driver;
  DefaultButtonDlg dialog;
  driver.open(dialog);
  ASSERT_TRUE(driver.pressEnter());
  EXPECT_EQ(dialog.applied, 1);
  // With the default button disabled, Enter neither clicks it nor ends the dialog.
  dialog.GetDlgItem(kApply)->EnableWindow(FALSE);
  ASSERT_TRUE(driver.pressEnter());
  EXPECT_EQ(dialog.applied, 1);
  EXPECT_TRUE(driver.isOpen());
  // This template lacks WS_EX_CAPTIONOKBTN, which the sample's template sets.
  EXPECT_FALSE(driver.pressCaptionOk());  // no OK button in this caption
}

class SampleApp : public CWinApp {
 public:
  // Runs the sample dialog modally. It returns FALSE, and the test expects AfxWinMain to return 0
  // after that.
  BOOL InitInstance() override {
    SetRegistryKey("Local AppWizard-Generated Applications");
    SampleDlg dialog;
    m_pMainWnd = &dialog;
    result = dialog.DoModal();
    // The events are copied before return, because the dialog is a local that goes away with this
    // function.
    events = dialog.events;
    return FALSE;
  }

  INT_PTR result = 0;
  Events events;
};

// The script passed to onModal runs as the modal loop of DoModal.
TEST(ModalTest, DoModalRunsTheDriversScriptAsItsLoop) {
  testing::Driver driver;
  SampleApp app;
  // The expected events follow the script: Start sets the kTick timer at 100 ms, so advancing 100
  // ms gives "tick 123 @100". "  42" is index 41, and Escape ends the dialog with IDCANCEL before
  // "destroy".
  driver.onModal([&app](testing::Driver& user) {
    EXPECT_EQ(&user.window().owner(), app.m_pMainWnd);
    EXPECT_EQ(user.window().text(), "Sample");
    // Icon 128 is the one the constructor loads. OnInitDialog sets it as both the big and the
    // small icon.
    EXPECT_EQ(user.window().icon(ICON_BIG)->id, 128);
    EXPECT_EQ(user.window().icon(ICON_SMALL)->id, 128);
    ASSERT_TRUE(user.click(kStart));
    user.advance(milliseconds(100));
    ASSERT_TRUE(user.pick(kNode, "  42"));
    ASSERT_TRUE(user.pressEscape());
    EXPECT_FALSE(user.click(kStop));  // ended: DoModal closes it once the loop returns
  });
  EXPECT_EQ(AfxWinMain(), 0);
  EXPECT_EQ(app.result, IDCANCEL);
  EXPECT_EQ(app.events, (Events{"start", "tick 123 @100", "node 41", "destroy"}));
  EXPECT_STREQ(app.registryKey(), "Local AppWizard-Generated Applications");

  // This script leaves the dialog open, so DoModal throws std::logic_error. The dialog is torn
  // down without OnDestroy.
  driver.onModal([](testing::Driver&) {});  // a loop that never ends
  SampleDlg dialog;
  EXPECT_THROW(dialog.DoModal(), std::logic_error);
  EXPECT_TRUE(dialog.events.empty());  // torn down with the dialog object: no OnDestroy

  CDialog unregistered(4242);
  EXPECT_EQ(unregistered.DoModal(), -1);
}

// Binds one wrapper to the sample's template as DoDataExchange tells it.
class MisboundDlg : public CDialog {
 public:
  // Holds a reference to the wrapper, so the wrapper must outlive the dialog.
  MisboundDlg(int id, CWnd& wrapper) : CDialog(kSampleTemplate), id_(id), wrapper_(wrapper) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, id_, wrapper_); }

 private:
  int id_;
  CWnd& wrapper_;
};

// Binding an edit wrapper to a combo box, or to an id the template lacks, makes opening throw
// std::logic_error. A correct binding gives the wrapper the control's id.
TEST(ModalTest, BindingAWrapperToAMissingOrOtherControlFails) {
  CEdit edit;
  CComboBox combo;
  const struct {
    const char* fault;
    int id;
    CWnd& wrapper;
    bool binds;
  } cases[] = {
      {"an edit wrapper on an edit", kCode, edit, true},
      {"an edit wrapper on a combo box", kNode, edit, false},
      {"a control the template lacks", 4242, combo, false},
  };
  for (const auto& c : cases) {
    testing::Driver driver;
    MisboundDlg dialog(c.id, c.wrapper);
    if (c.binds) {
      driver.open(dialog);
      EXPECT_EQ(c.wrapper.GetDlgCtrlID(), c.id);
    } else {
      EXPECT_THROW(driver.open(dialog), std::logic_error) << c.fault;
    }
  }
  // The edit was bound in the first case. That dialog ended with its loop pass, and the edit's
  // handle went with it.
  EXPECT_EQ(edit.m_hWnd, nullptr);  // its window went with its dialog
}

}  // namespace
}  // namespace ostrel::afx::tests
