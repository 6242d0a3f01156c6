// The console's differences between programs that the table of ConsoleTest does not show: the
// node table, the first node chosen again after Shutdown, ProcData's timer around Shutdown and
// close, DictFetch's slow-rate tuning and IoResponder's master ID.
#include <gtest/gtest.h>

#include "console/ConsoleSettings.h"
#include "ostrel/Ostrel.h"
#include "tests/programs/ProgramTable.h"

namespace ostrel::console::tests {
namespace {

using Calls = std::vector<std::string>;
using afx::Millis;

struct Opened {
  explicit Opened(const std::string& name) : fixture(program(name)) { fixture.open(); }
  ProgramFixture fixture;
  afx::testing::Driver& driver = fixture.driver;
};

// For Metronome and Eavesdrop alike, the Add Node button is visible only while the chosen node is
// not yet in the table. Picks 2 and 6 reach nodeTable entries 3 and 7, one above the index.
// Shutdown must clear both entries and bring back the button, enabled, with Remove Node disabled.
// The node picked after the restart must not reach the last MasterInit.
TEST(NodeTable, TheSelectionFollowsTheAddedNodes) {
  for (const std::string name : {"Metronome", "Eavesdrop"}) {
    SCOPED_TRACE(name);
    Opened program(name);
    const ProgramCase& ids = program.fixture.program;
    auto& driver = program.driver;
    driver.click(kInitialMasterButton);
    driver.pick(kNodeSelector, 2);
    driver.click(ids.addNode);
    driver.pick(kNodeSelector, 6);
    EXPECT_TRUE(driver.control(ids.addNode).visible());
    driver.click(ids.addNode);
    driver.pick(kNodeSelector, 2);
    EXPECT_FALSE(driver.control(ids.addNode).visible());
    EXPECT_TRUE(driver.control(ids.removeNode).enabled());
    // Each of the two added nodes counts 1, so the sum is 2 here and must fall to 0 after
    // Shutdown.
    EXPECT_EQ(console().nodeTable[3] + console().nodeTable[7], 2);

    driver.click(ids.shutdown);
    EXPECT_EQ(console().nodeTable[3] + console().nodeTable[7], 0);
    driver.click(kInitialMasterButton);
    driver.pick(kNodeSelector, 2);
    EXPECT_TRUE(driver.control(ids.addNode).visible());
    EXPECT_TRUE(driver.control(ids.addNode).enabled());
    EXPECT_FALSE(driver.control(ids.removeNode).enabled());
    // Choosing a node calls nothing: the next command uses it.
    EXPECT_EQ(program.fixture.calls().back(), "Ostrel_MasterInit(0, 7, 0, 0, 1)");
  }
}

// 1005, 1007 and 1008 are Eavesdrop's Add Node, monitor list and Remove Node. A line is put
// straight into the list so that removing the node has something to empty, and the dialog timer
// must still run afterwards.
TEST(NodeTable, EavesdropEmptiesItsMonitorOnRemoveWhileItsTimerRuns) {
  Opened program("Eavesdrop");
  auto& driver = program.driver;
  driver.click(kInitialMasterButton);
  driver.click(1005);
  driver.window().owner().GetDlgItem(1007)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line"));
  driver.click(1008);
  EXPECT_TRUE(driver.control(1007).items().empty());
  EXPECT_TRUE(program.fixture.timerRunning());
}

// After index 8 is picked, Shutdown sets the selector back to 0 and nodeId back to 1 only for
// Eavesdrop, Metronome and IoResponder. Every other program keeps index 8 and nodeId 9.
TEST(Shutdown, ChoosesTheFirstNodeAgainWhereTheSelectorStaysInUse) {
  for (const ProgramCase& entry : programs()) {
    SCOPED_TRACE(entry.name);
    Opened program(entry.name);
    auto& driver = program.driver;
    const bool stays = entry.name == "Eavesdrop" || entry.name == "Metronome" || entry.name == "IoResponder";
    // IoResponder's node is picked before the start, where it feeds Initial Master as the master
    // ID (see the IoResponder test). The others pick it after the start.
    if (entry.name == "IoResponder") driver.pick(kNodeSelector, 8);
    driver.click(kInitialMasterButton);
    if (entry.name != "IoResponder") driver.pick(kNodeSelector, 8);
    driver.click(entry.shutdown);
    EXPECT_EQ(driver.control(kNodeSelector).selection(), stays ? 0 : 8);
    EXPECT_EQ(console().nodeId, stays ? 1 : 9);
  }
}

// MasterShutdown is made to fail, and the box handler records whether the timer runs and when the
// box appears. The timer must be stopped while the box shows and running again once the failure
// has been reported.
TEST(ProcData, ShutdownStopsThePollFirstAndRestartsItWhenTheCallFails) {
  Opened program("ProcData");
  auto& driver = program.driver;
  driver.click(kInitialMasterButton);
  driver.click(1005);
  program.fixture.library.answer("Ostrel_MasterShutdown", OSTREL_ALREADY_STARTED);
  bool runningBehindTheBox = true;
  Millis calledAt{};
  driver.onMessageBox([&](const afx::MessageBoxRequest&) {
    runningBehindTheBox = program.fixture.timerRunning();
    calledAt = driver.now();
    return IDOK;
  });
  const Millis before = driver.now();
  driver.click(1004);
  EXPECT_FALSE(runningBehindTheBox);
  EXPECT_EQ(calledAt - before, Millis(100));  // the 100 ms wait before the call
  EXPECT_TRUE(program.fixture.timerRunning());
  EXPECT_EQ(program.fixture.boxes(), std::vector<std::string>{"Shutdown Error, = 9"});
}

// Closing a ProcData dialog that was never started still spends 100 ms of driver time and ends
// with MasterShutdown on slot 0.
TEST(ProcData, ClosingWaitsBetweenStoppingThePollAndShuttingDown) {
  Opened program("ProcData");
  const Millis before = program.driver.now();
  program.driver.close();
  EXPECT_EQ(program.driver.now() - before, Millis(100));
  EXPECT_EQ(program.fixture.calls().back(), "Ostrel_MasterShutdown(0)");
}

// Only rate index 0 with a MasterInit that answers 0 yields exactly one SlowRateTune call with
// these arguments. Rate index 1, or an init answer of 4, yields none.
TEST(DictFetch, TunesTheSlowRateOnlyAfterAStartAt10kbps) {
  struct Case {
    int rate;
    std::uint16_t initCode;
    bool tuned;
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 4, false}}) {
    Opened program("DictFetch");
    program.driver.pick(kBaudRateSelector, c.rate);
    program.fixture.library.answer("Ostrel_MasterInit", c.initCode);
    program.driver.click(kInitialMasterButton);
    const Calls& calls = program.fixture.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ostrel_SlowRateTune(0, 3000, 2816)"), c.tuned ? 1 : 0)
        << "rate " << c.rate << ", code " << c.initCode;
  }
}

// Node index 4 goes into MasterInit's third argument as 5. In the first test, the other programs
// pass 0 there.
TEST(IoResponder, StartsTheMasterUnderTheMasterId) {
  Opened program("IoResponder");
  program.driver.pick(kNodeSelector, 4);
  program.driver.click(kInitialMasterButton);
  EXPECT_EQ(program.fixture.calls().back(), "Ostrel_MasterInit(0, 7, 5, 0, 1)");
}

// DictStore's NodeAdd fourth argument follows the rate index: 0 gives 15, 2 gives 3, 5 gives 0.
// Node index 0 is node 1.
TEST(AddNode, PassesTheNodeValueOfTheChosenRate) {
  for (const auto& [rate, value] : {std::pair{0, 15}, std::pair{2, 3}, std::pair{5, 0}}) {
    Opened program("DictStore");
    program.driver.pick(kBaudRateSelector, rate);
    program.driver.click(kInitialMasterButton);
    program.driver.click(1005);
    EXPECT_EQ(program.fixture.calls().back(), "Ostrel_NodeAdd(0, 1, 1, " + std::to_string(value) + ", 200, 1)");
  }
}

}  // namespace
}  // namespace ostrel::console::tests
