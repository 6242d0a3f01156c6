// Metronome against the recording library: the node's SYNC COB-ID, Send SYNC with the values read
// from the edits, the SYNC table in the list, the keystroke filter, and the console's tails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/OpenedProgram.h"
#include "console/testing/RecordingLibrary.h"
#include "metronome/MetronomeDlg.h"
#include "ostrel/Ostrel.h"

namespace ostrel::metronome {
namespace {

using Items = std::vector<std::string>;
using Calls = std::vector<std::string>;

// library is declared before program, so it exists when the program starts, and driver follows
// program because it refers to program.driver.
struct MetronomeTest : ::testing::Test {
  void SetUp() override { program.startWithNode(kAddNodeButton); }
  std::string text(int id) const { return driver.control(id).text(); }
  const afx::Control& list() const { return driver.control(kSyncList); }
  // The library calls a click makes.
  Calls callsOf(int button) {
    library.clearCalls();
    driver.click(button);
    return library.calls();
  }

  console::testing::RecordingLibrary library;
  console::testing::OpenedProgram<CMetronomeDlg> program;
  afx::testing::Driver& driver = program.driver;
};

TEST_F(MetronomeTest, AddNodeShowsTheNodesSyncCobId) {
  // The recording library answers the read that Add Node makes last with 0x80, hence "80".
  EXPECT_EQ(library.calls().back(), "Ostrel_SyncIdGet(0, 1, 1)");
  EXPECT_EQ(text(kSyncIdEdit), "80");
  EXPECT_TRUE(driver.control(kSendSyncButton).enabled());
}

TEST_F(MetronomeTest, SendSyncPassesTheEditsCutTo16BitsAndShowsTheTable) {
  const struct {
    const char* syncId;
    const char* timer;
    const char* times;
    const char* call;
  } cases[] = {
      {"80", "1000", "10", "Ostrel_SyncSend(0, 0x080, 1000, 10, 1)"},
      {"", "70000", "65536", "Ostrel_SyncSend(0, 0x000, 4464, 0, 1)"},
      {"fff", "12A", "", "Ostrel_SyncSend(0, 0xFFF, 12, 0, 1)"},  // decimal stops at A
  };
  // The zero COB-ID in the third entry ends the list, so only the first two lines appear.
  library.syncTable = {{0x80, 1000, 10}, {0x100, 5, 1}, {0, 7, 7}, {0x200, 1, 1}};
  for (const auto& c : cases) {
    program.retype(kSyncIdEdit, c.syncId);
    program.retype(kSyncTimerEdit, c.timer);
    program.retype(kSendTimesEdit, c.times);
    EXPECT_EQ(callsOf(kSendSyncButton), (Calls{c.call, "Ostrel_SyncListGet(0, 1)"}));
  }
  // Sorted text order, and nothing after the empty third entry.
  EXPECT_EQ(list().items(), (Items{"SYNC: 100 , Timer: 5 , Times: 1", "SYNC: 80 , Timer: 1000 , Times: 10"}));
}

TEST_F(MetronomeTest, FailuresAreReportedWhereTheyShowAndSilentWhereTheyDoNot) {
  library.syncTable = {{0x80, 1000, 10}};
  // This first click succeeds and fills the list with one line; the failed click below then leaves
  // that line in place.
  driver.click(kSendSyncButton);
  library.answer("Ostrel_SyncSend", OSTREL_INVALID_NODE);
  driver.click(kSendSyncButton);
  EXPECT_EQ(driver.messageBoxes().back().text, "SendSYNCMsg Error, = 4");
  EXPECT_EQ(list().items().size(), 1u);  // kept

  // A failed change still reads the COB-ID back: the node's, unchanged.
  library.answer("Ostrel_SyncIdChange", OSTREL_INVALID_LENGTH);
  program.retype(kSyncIdEdit, "123");
  EXPECT_EQ(callsOf(kChangeSyncIdButton), (Calls{"Ostrel_SyncIdChange(0, 1, 0x123, 1)", "Ostrel_SyncIdGet(0, 1, 1)"}));
  EXPECT_EQ(driver.messageBoxes().back().text, "ChangeSYNCID Error, = 6");
  EXPECT_EQ(text(kSyncIdEdit), "80");
  EXPECT_EQ(console::console().lastError, OSTREL_OK);  // the read-back's

  // Here the change succeeds but the read-back fails: the typed text stays, lastError holds the
  // read's code, and no box is added.
  library.answer("Ostrel_SyncIdChange", OSTREL_OK);
  library.answer("Ostrel_SyncIdGet", OSTREL_ALREADY_STARTED);
  program.retype(kSyncIdEdit, "a1");
  driver.click(kChangeSyncIdButton);
  EXPECT_EQ(text(kSyncIdEdit), "a1");  // kept, no box
  EXPECT_EQ(console::console().lastError, OSTREL_ALREADY_STARTED);
  EXPECT_EQ(driver.messageBoxes().size(), 2u);

  // The send succeeds but the table read fails: the list is cleared, and no box is shown.
  library.answer("Ostrel_SyncListGet", OSTREL_INVALID_COB_ID);
  library.answer("Ostrel_SyncSend", OSTREL_OK);
  driver.click(kSendSyncButton);
  EXPECT_TRUE(list().items().empty());
  EXPECT_EQ(driver.messageBoxes().size(), 2u);
}

TEST_F(MetronomeTest, TheSyncIdEditTakesHexInEitherCaseTheOthersOnlyUpperCase) {
  const struct {
    int edit;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kSyncIdEdit, "a1fG", "a1f"},            // three at most
      {kSyncTimerEdit, "1a2A3x456", "12A34"},  // five at most
      {kSendTimesEdit, "99aB 1234567", "99B1234567"},
  };
  for (const auto& c : cases) {
    program.retype(c.edit, c.typed);
    EXPECT_EQ(text(c.edit), c.shown) << c.typed;
  }
  // The selector's field is under the same filter, so the lower-case f is refused.
  driver.type(console::kNodeSelector, "f");  // a selector's field too
  EXPECT_EQ(text(console::kNodeSelector), "    1");
}

TEST_F(MetronomeTest, TheConsolesStepsSwitchTheSyncControlsAndTheirTexts) {
  library.syncTable = {{0x80, 1000, 10}};
  driver.click(kSendSyncButton);
  // Picking a node that was not added clears the COB-ID edit and switches the SYNC controls off
  // but leaves the table.
  driver.pick(console::kNodeSelector, 4);  // not added
  EXPECT_EQ(text(kSyncIdEdit), "");
  EXPECT_FALSE(driver.control(kChangeSyncIdButton).enabled());
  EXPECT_EQ(list().items().size(), 1u);

  library.syncId = 0x90;
  driver.pick(console::kNodeSelector, 0);  // added: shown again
  EXPECT_EQ(text(kSyncIdEdit), "90");
  EXPECT_TRUE(driver.control(kSyncTimerEdit).enabled());

  library.syncTable = {};
  // Removing a node re-reads the table, which is now empty, so the list clears.
  EXPECT_EQ(callsOf(kRemoveNodeButton), (Calls{"Ostrel_NodeRemove(0, 1, 1)", "Ostrel_SyncListGet(0, 1)"}));
  EXPECT_EQ(text(kSyncIdEdit), "");
  EXPECT_TRUE(list().items().empty());

  driver.click(kAddNodeButton);
  library.syncTable = {{0x80, 1000, 10}};
  driver.click(kSendSyncButton);
  // Shutdown clears the edit and the list without a library call and switches Send SYNC off.
  driver.click(kShutdownButton);
  EXPECT_EQ(text(kSyncIdEdit), "");
  EXPECT_TRUE(list().items().empty());
  EXPECT_FALSE(driver.control(kSendSyncButton).enabled());
}

}  // namespace
}  // namespace ostrel::metronome
