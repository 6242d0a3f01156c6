// The console switches its controls as the program's control table says, and as nothing else
// says: a dialog of the test's own, with a table no program has, is driven through every state.
#include <gtest/gtest.h>

#include <string>

#include "console/ConsoleDlg.h"
#include "tests/programs/ProgramTable.h"

namespace ostrel::console::tests {
namespace {

enum TableControl : int {
  kShutdown = 1004,
  kAddNode = 1005,
  kLoadEds = 1006,
  kRemoveNode = 1007,
  kNodeControl = 1008,
  kList = 1009,
};

// A table no program has: it uses every look and keeps a control in each state, and leaves the
// next button to click enabled and shown.
using enum Switch;
// clang-format off
constexpr ControlTable kTestControls{{
    // state        slot     rate     node ID  Initial Master  Shutdown     Add Node     Remove      controls  empties
    {Opened,        disable, keep,    enable,  enable,         hide,        disableHide, disable,    On,       true},
    {MasterStarted, enable,  disable, keep,    disableHide,    keep,        enableShow,  keep,       Off,      false},
    {NodeAdded,     keep,    enable,  disable, keep,           show,        disable,     enableShow, On,       false},
    {NodeRemoved,   keep,    keep,    keep,    keep,           keep,        keep,        disable,    Kept,     true},
    {MasterStopped, disable, disable, enable,  enableShow,     disableHide, disableShow, keep,       Off,      false},
}};
// clang-format on
static_assert(inStateOrder(kTestControls));

const ConsoleSettings kSettings{
    .name = "Table",
    .nodes = NodeModel::NodeTable,
    .timer = DialogTimer::None,
    .controls = kTestControls,
    .portConfiguration = "",
    .openFailure = nullptr,
    .nodeAddKind = 1,
    .shutdownButton = kShutdown,
    .addNodeButton = kAddNode,
    .removeNodeButton = kRemoveNode,
    .loadEdsButton = kLoadEds,
    .resultList = kList,
    .icon = {0x000000, 0xFFFFFF, "T"},
};

// Every button apart, so that each can be clicked whatever the others show.
class TableDrivenDlg : public CConsoleDlg {
 public:
  TableDrivenDlg()
      : CConsoleDlg(consoleDialog("Table", 200, 120,
                                  {
                                      selector(kSlotSelector, {5, 5, 50, 60}),
                                      selector(kBaudRateSelector, {5, 20, 50, 60}),
                                      selector(kNodeSelector, {5, 35, 50, 60}),
                                      afx::pushButton(kInitialMasterButton, "Initial Master", {60, 5, 50, 13}),
                                      afx::pushButton(kShutdown, "Shutdown", {115, 5, 50, 13}),
                                      afx::pushButton(kAddNode, "Add Node", {60, 20, 50, 13}),
                                      afx::pushButton(kLoadEds, "Load EDS", {115, 20, 50, 13}),
                                      afx::pushButton(kRemoveNode, "Remove Node", {60, 35, 50, 13}),
                                      textEdit(kNodeControl, {115, 35, 50, 13}),
                                      resultList(kList, {5, 55, 160, 50}, "Results"),
                                  }),
                    kSettings) {}

 protected:
  void SwitchNodeControls(bool enable) override { GetDlgItem(kNodeControl)->EnableWindow(enable); }
};

const ProgramCase kTableProgram{"Table",
                                [] { return std::make_unique<TableDrivenDlg>(); },
                                kShutdown,
                                kAddNode,
                                kRemoveNode,
                                kLoadEds,
                                {kNodeControl},
                                "",
                                ""};

TEST(ControlStatesTest, TheProgramsTableSwitchesTheConsole) {
  ProgramFixture fixture(kTableProgram);
  fixture.open();
  afx::testing::Driver& driver = fixture.driver;
  CWnd& list = *fixture.dialog->GetDlgItem(kList);
  const auto fillList = [&list] { list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line")); };

  EXPECT_EQ(fixture.view(), (ConsoleView{"rate node init shutdown controls", "shutdown add load"}));

  ASSERT_TRUE(driver.click(kInitialMasterButton));
  EXPECT_EQ(fixture.view(), (ConsoleView{"slot node shutdown add load", "init shutdown"}));

  fillList();
  ASSERT_TRUE(driver.click(kAddNode));
  EXPECT_EQ(fixture.view(), (ConsoleView{"slot rate shutdown remove controls", "init"}));
  EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 1) << "NodeAdded empties no list";

  ASSERT_TRUE(driver.click(kRemoveNode));
  EXPECT_EQ(fixture.view(), (ConsoleView{"slot rate shutdown controls", "init"}));
  EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 0) << "NodeRemoved empties the list";

  ASSERT_TRUE(driver.click(kShutdown));
  EXPECT_EQ(fixture.view(), (ConsoleView{"node init", "shutdown"}));
  EXPECT_TRUE(fixture.boxes().empty());
}

}  // namespace
}  // namespace ostrel::console::tests
