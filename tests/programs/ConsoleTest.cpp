// The console of all six programs, against the recording library: the dialog as it opens, the
// four commands' success and failure, the dialog timer, the node table and closing the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "console/ConsoleSettings.h"
#include "ostrel/Ostrel.h"
#include "tests/programs/ProgramTable.h"

namespace ostrel::console::tests {
namespace {

using Calls = std::vector<std::string>;

// The console's controls in each state (ProgramTable.h's ConsoleView).
struct States {
  // Each ConsoleView lists the enabled controls, then the hidden ones, after each step: dialog
  // opened, Initial Master, Add Node, Remove Node, Shutdown.
  ConsoleView opened, started, added, removed, stopped;
};

// Eavesdrop, Metronome and IoResponder have their own views. Every other program shares the last
// set.
States statesOf(const std::string& name) {
  if (name == "Eavesdrop")
    return {{"slot rate init", ""},
            {"node shutdown add load", "init"},
            {"node shutdown remove", "init add load"},
            {"node shutdown add load", "init"},
            {"slot rate init", ""}};
  if (name == "Metronome")
    return {{"slot rate init shutdown remove", ""},
            {"node init shutdown add remove", "init"},
            {"node init shutdown remove controls", "init add"},
            {"node init shutdown add", "init"},
            {"slot rate init shutdown", ""}};
  if (name == "IoResponder")
    return {{"slot rate node init", ""}, {"shutdown", "init"}, {}, {}, {"slot rate node init", ""}};
  return {{"slot rate init shutdown", ""},
          {"node init shutdown add", "init"},
          {"init shutdown remove controls", "init add"},
          {"node init shutdown add", "init"},
          {"slot rate init shutdown", ""}};
}

class ConsoleTest : public ::testing::TestWithParam<ProgramCase> {
 protected:
  void SetUp() override { fixture.open(); }
  // A program whose addNode button id is 0 has no node steps. Its node selector then feeds Initial
  // Master's third argument instead (see masterId below).
  bool hasNodes() const { return program().addNode != 0; }
  const ProgramCase& program() const { return GetParam(); }

  // Members initialise in declaration order, so fixture exists before driver binds to
  // fixture.driver.
  ProgramFixture fixture{GetParam()};
  afx::testing::Driver& driver = fixture.driver;
  States states = statesOf(GetParam().name);
};

TEST_P(ConsoleTest, OpensWithTheConsoleSet) {
  EXPECT_EQ(fixture.calls(), Calls{"uart_Open(\"" + program().port + "\")"});
  EXPECT_EQ(fixture.view(), states.opened);
  EXPECT_EQ(driver.window().text(), program().name);
  EXPECT_TRUE(fixture.boxes().empty());

  const afx::Control& slots = driver.control(kSlotSelector);
  EXPECT_EQ(slots.items(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  const std::vector<std::string> rates{"    10 kbps", "    20 kbps", "    50 kbps", "  125 kbps",
                                       "  250 kbps",  "  500 kbps",  "  800 kbps",  "1000 kbps"};
  EXPECT_EQ(driver.control(kBaudRateSelector).items(), rates);
  // The sorted node list is in numeric order thanks to its blanks.
  const std::vector<std::string>& nodes = driver.control(kNodeSelector).items();
  // Node IDs 1 to 127 are padded to five characters ("    5", "  42", "127"). Sorting them as text
  // therefore keeps them in numeric order, and index i holds node i + 1.
  ASSERT_EQ(nodes.size(), 127u);
  EXPECT_EQ(nodes[4], "    5");
  EXPECT_EQ(nodes[41], "  42");
  EXPECT_EQ(nodes[126], "127");
  for (const int id : {kSlotSelector, kBaudRateSelector, kNodeSelector}) EXPECT_EQ(driver.control(id).selection(), 0);
  EXPECT_TRUE(driver.window().icon(ICON_BIG) && driver.window().icon(ICON_SMALL));
}

TEST_P(ConsoleTest, CommandsSwitchTheConsoleAndPassTheConsoleState) {
  // With selector index 0, a node program passes 0 as master ID. A program without nodes passes
  // the selected node, 1.
  const std::string masterId = hasNodes() ? "0" : "1";
  driver.click(kInitialMasterButton);
  EXPECT_EQ(fixture.view(), states.started);
  if (hasNodes()) {
    driver.click(program().addNode);
    EXPECT_EQ(fixture.view(), states.added);
    driver.click(program().removeNode);
    EXPECT_EQ(fixture.view(), states.removed);
    driver.click(program().addNode);
  }
  driver.click(program().shutdown);
  EXPECT_EQ(fixture.view(), states.stopped);

  // Port 7 is the value the recording library's uart_Open hands back; the same 7 is closed on
  // IoResponder's exit below.
  Calls expected{"uart_Open(\"" + program().port + "\")", "Ostrel_MasterInit(0, 7, " + masterId + ", 0, 1)"};
  if (program().name == "DictFetch") expected.push_back("Ostrel_SlowRateTune(0, 3000, 2816)");
  if (hasNodes()) {
    const std::string kind = program().name == "Eavesdrop" ? "2" : "1";
    // Node 1 is selector index 0. Eavesdrop adds nodes of kind 2, every other program kind 1.
    const std::string add = "Ostrel_NodeAdd(0, 1, " + kind + ", 15, 200, 1)";
    // Shutdown with a node added stops the master as a whole: no Ostrel_NodeRemove.
    expected.insert(expected.end(), {add, "Ostrel_NodeRemove(0, 1, 1)", add});
  }
  expected.push_back("Ostrel_MasterShutdown(0)");
  EXPECT_EQ(fixture.calls(), expected);
  EXPECT_TRUE(fixture.boxes().empty());
  EXPECT_EQ(console().lastError, OSTREL_OK);
}

// A removed node is forgotten: choosing it again offers Add Node, as for a node never added.
TEST_P(ConsoleTest, ARemovedNodeIsOfferedForAddingAgain) {
  // Node 3 (index 2) is added and removed. Picking index 0 and then index 2 again must show the
  // removed view, so no state for node 3 is remembered.
  if (!hasNodes()) GTEST_SKIP() << "the program adds no nodes";
  driver.click(kInitialMasterButton);
  driver.pick(kNodeSelector, 2);
  driver.click(program().addNode);
  driver.click(program().removeNode);
  driver.pick(kNodeSelector, 0);
  driver.pick(kNodeSelector, 2);
  EXPECT_EQ(fixture.view(), states.removed);

  fixture.library.clearCalls();
  EXPECT_TRUE(driver.click(program().addNode));
  const std::string kind = program().name == "Eavesdrop" ? "2" : "1";
  EXPECT_EQ(fixture.calls(), Calls{"Ostrel_NodeAdd(0, 3, " + kind + ", 15, 200, 1)"});
  EXPECT_EQ(fixture.view(), states.added);
}

TEST_P(ConsoleTest, AFailedCommandReportsItsCodeAndChangesNothing) {
  struct Step {
    std::string operation;
    int button;
    std::string box;
  };
  // Each command is made to fail with OSTREL_INVALID_BIT_RATE, which the boxes show as 3. Boxes
  // accumulate, so every step adds exactly one box.
  std::vector<Step> steps{{"Ostrel_MasterInit", kInitialMasterButton, "Initial Error, = 3"}};
  if (hasNodes())
    steps.insert(steps.end(), {{"Ostrel_NodeAdd", program().addNode, "AddNode Error, = 3"},
                               {"Ostrel_NodeRemove", program().removeNode, "RemoveNode Error, = 3"}});
  steps.push_back({"Ostrel_MasterShutdown", program().shutdown, "Shutdown Error, = 3"});

  std::vector<std::string> boxes;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.operation);
    const ConsoleView before = fixture.view();
    const bool timerBefore = fixture.timerRunning();
    fixture.library.answer(step.operation, OSTREL_INVALID_BIT_RATE);
    driver.click(step.button);
    boxes.push_back(step.box);
    EXPECT_EQ(fixture.boxes(), boxes);
    EXPECT_EQ(console().lastError, OSTREL_INVALID_BIT_RATE);
    EXPECT_EQ(fixture.view(), before);
    // ProcData's poll is started again behind a failed Shutdown, added node or not.
    EXPECT_EQ(fixture.timerRunning(),
              timerBefore || (program().name == "ProcData" && step.button == program().shutdown));
    // The same command is repeated with OSTREL_OK, which moves the console to the state the next
    // step fails from.
    fixture.library.answer(step.operation, OSTREL_OK);
    driver.click(step.button);  // on to the next state
  }
}

// The box stays as it was; behind it, on request, is the library's reason for the code, asked of
// the slot the call went to, and nothing when the library keeps none for that code.
TEST_P(ConsoleTest, AFailedCommandsBoxHasTheLibrarysReasonAsItsDetails) {
  // The reason starts with the code the failed call returned (19). Only such a reason becomes the
  // box's details.
  const std::string reason = "19: slot 3 has no bus (bound by --slot): nosuchplugin:can0: no Qt CAN plugin";
  const struct {
    const char* kept;
    std::string lastError;
    std::string details;
  } cases[] = {
      {"the reason for the code", reason, reason},
      {"an older failure's reason", "8: the slot's master is not running", ""},
      {"no reason", "", ""},
  };
  // Slot 0's reason must not leak into a failure on slot 3, which is where the call goes after the
  // pick below.
  fixture.library.answerLastError(0, "19: slot 0 has no bus");  // another slot's
  fixture.library.answer("Ostrel_MasterInit", OSTREL_BUS_UNAVAILABLE);
  driver.pick(kSlotSelector, 3);
  // Case by case: a matching code gives the reason, a reason for code 8 gives no details, and an
  // empty reason gives none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    fixture.library.answerLastError(3, c.lastError);
    driver.click(kInitialMasterButton);
    ASSERT_FALSE(driver.messageBoxes().empty());
    const afx::MessageBoxRequest& box = driver.messageBoxes().back();
    EXPECT_EQ(box.text, "Initial Error, = 19");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.buttons(), std::vector<int>{IDOK});
    EXPECT_EQ(box.details, c.details);
  }
}

TEST_P(ConsoleTest, AFailedPortIsReportedOnceAndPassedOn) {
  // The dialog is reopened with uart_Open returning -1. Some programs report that in one box
  // (openFailure), others say nothing.
  fixture.driver.close();
  fixture.library.clearCalls();
  fixture.library.answerPort(-1);
  fixture.library.answerLastError(0, "2: not a port uart_Open returned, or closed since");  // not about the port
  fixture.open();
  const std::vector<std::string> expected =
      program().openFailure.empty() ? std::vector<std::string>{} : std::vector<std::string>{program().openFailure};
  EXPECT_EQ(fixture.boxes(), expected);
  // Slot 0's stored reason is not attached to the port failure's box.
  for (const afx::MessageBoxRequest& box : driver.messageBoxes()) EXPECT_EQ(box.details, "");
  driver.click(kInitialMasterButton);
  ASSERT_GE(fixture.calls().size(), 2u);
  // The failed port is not replaced: Initial Master passes -1 on to the library as the port.
  EXPECT_EQ(fixture.calls()[1].rfind("Ostrel_MasterInit(0, -1, ", 0), 0u) << fixture.calls()[1];
}

TEST_P(ConsoleTest, ClosingTheWindowCleansUpWhateverTheState) {
  driver.pick(kSlotSelector, 3);
  fixture.library.clearCalls();
  driver.close();
  // Closing calls one thing, whether or not a master was started. Most programs shut down the
  // selected slot's master (3 here); IoResponder closes its port, 7.
  const Calls expected = program().name == "IoResponder" ? Calls{"uart_Close(7)"} : Calls{"Ostrel_MasterShutdown(3)"};
  EXPECT_EQ(fixture.calls(), expected);
}

TEST_P(ConsoleTest, EnterEscapeAndTheCaptionOkCloseTheDialog) {
  using Close = std::function<bool(afx::testing::Driver&)>;
  const Close closes[] = {[](auto& d) { return d.pressEnter(); }, [](auto& d) { return d.pressEscape(); },
                          [](auto& d) { return d.pressCaptionOk(); }};
  // After each closing gesture the dialog is reopened, so the next one starts from a freshly
  // opened console.
  for (const Close& close : closes) {
    fixture.library.clearCalls();
    EXPECT_TRUE(close(driver));
    EXPECT_FALSE(driver.isOpen());
    // Only the call made on destroying the window, whichever that is for the program.
    EXPECT_EQ(fixture.calls().size(), 1u);  // OnDestroy's one call
    fixture.open();
  }
}

TEST_P(ConsoleTest, SelectionsSetTheConsoleStateOnly) {
  driver.pick(kSlotSelector, 5);
  driver.pick(kBaudRateSelector, "  250 kbps");
  // "  250 kbps" is rate index 4.
  EXPECT_EQ(console().slot, 5);
  EXPECT_EQ(console().bitRateIndex, 4);
  // nodeValue follows the rate for node programs (1 at index 4, 0 at index 5, 15 at index 0) and
  // is 15 for all others.
  EXPECT_EQ(console().nodeValue, hasNodes() ? 1 : 15);
  driver.pick(kBaudRateSelector, "  500 kbps");
  EXPECT_EQ(console().nodeValue, hasNodes() ? 0 : 15);
  driver.pick(kBaudRateSelector, 0);
  EXPECT_EQ(console().nodeValue, 15);

  // Text typed into a selector's edit field that names no entry ("57") is no selection.
  driver.type(kSlotSelector, "7");
  // Typing "7" into the slot selector changes nothing: slot stays at 5 from the earlier pick.
  EXPECT_EQ(console().slot, 5);
  EXPECT_EQ(fixture.calls().size(), 1u);  // nothing but uart_Open: selections call nothing

  // The Node ID selector is in use once the master runs (IoResponder's Master ID before).
  if (hasNodes()) driver.click(kInitialMasterButton);
  // Index 41 is node 42.
  EXPECT_TRUE(driver.pick(kNodeSelector, 41));
  EXPECT_EQ(console().nodeId, 42);
}

// The node typed is the node the next command names; text that names no node is refused, and the
// command names the node the field shows again.
TEST_P(ConsoleTest, TheNodeTypedIsTheNodeUsed) {
  const int command = hasNodes() ? program().addNode : kInitialMasterButton;
  const auto callFor = [&](int node) {
    const std::string id = std::to_string(node);
    if (!hasNodes()) return "Ostrel_MasterInit(0, 7, " + id + ", 0, 1)";
    return "Ostrel_NodeAdd(0, " + id + ", " + (program().name == "Eavesdrop" ? "2" : "1") + ", 15, 200, 1)";
  };
  const struct {
    const char* typed;
    int used;
    const char* shown;
  } cases[] = {{"9", 9, "    9"}, {" 12", 12, "  12"}, {"200", 3, "    3"}, {"x", 3, "    3"}};
  for (const auto& c : cases) {
    fixture.library.clearCalls();
    if (hasNodes()) driver.click(kInitialMasterButton);
    driver.pick(kNodeSelector, 2);
    // Selecting the whole text first makes the typed text replace what the field shows.
    driver.select(kNodeSelector, {0, 100});
    driver.type(kNodeSelector, c.typed);
    ASSERT_TRUE(driver.click(command)) << c.typed;
    EXPECT_EQ(driver.control(kNodeSelector).text(), c.shown) << c.typed;
    const Calls calls = fixture.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), callFor(c.used)), calls.end()) << c.typed;
    // Shutdown after each case lets the next case start the master afresh.
    driver.click(program().shutdown);
  }
}

TEST_P(ConsoleTest, TheDialogTimerRunsWhereTheProgramWantsIt) {
  struct Timer {
    bool started, added, removed, stopped;
  };
  const std::string& name = program().name;
  // Eavesdrop and IoResponder keep the timer on from Initial Master until Shutdown. ProcData runs
  // it only while a node is added. The others never run it.
  const Timer expected = name == "Eavesdrop"     ? Timer{true, true, true, false}
                         : name == "IoResponder" ? Timer{true, true, true, false}
                         : name == "ProcData"    ? Timer{false, true, false, false}
                                                 : Timer{false, false, false, false};
  EXPECT_FALSE(fixture.timerRunning());
  driver.click(kInitialMasterButton);
  EXPECT_EQ(fixture.timerRunning(), expected.started);
  if (hasNodes()) {
    driver.click(program().addNode);
    EXPECT_EQ(fixture.timerRunning(), expected.added);
    driver.click(program().removeNode);
    EXPECT_EQ(fixture.timerRunning(), expected.removed);
  }
  driver.click(program().shutdown);
  EXPECT_EQ(fixture.timerRunning(), expected.stopped);
}

// Each test above runs once for each program in programs(), named by programName.
INSTANTIATE_TEST_SUITE_P(Programs, ConsoleTest, ::testing::ValuesIn(programs()), programName);

}  // namespace
}  // namespace ostrel::console::tests
