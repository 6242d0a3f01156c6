// The wait cursor of all six programs, against the recording library: on while each library call
// that may block runs, whether it succeeds or fails; the normal cursor in the error box and the
// file dialog, and once the command is done.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/ConsoleSettings.h"
#include "dictfetch/DictFetchDlg.h"
#include "dictstore/DictStoreDlg.h"
#include "eavesdrop/EavesdropDlg.h"
#include "metronome/MetronomeDlg.h"
#include "ostrel/Ostrel.h"
#include "procdata/ProcDataDlg.h"
#include "tests/programs/ProgramTable.h"

namespace ostrel::console::tests {
namespace {

using Step = std::function<void(ProgramFixture&)>;

struct Command {
  std::string program;
  std::string name;
  Step prepare;                         // brings the dialog to where the command can be given
  Step give;                            // the user's command
  std::vector<std::string> operations;  // the calls that may block, in order; the first one fails
  bool failureReported;                 // an error box says so
};

Step clicks(std::vector<int> ids) {
  return [ids = std::move(ids)](ProgramFixture& fixture) {
    for (const int id : ids) fixture.driver.click(id);
  };
}

// The console's commands in every program, and each program's own that reach the library.
std::vector<Command> commands() {
  const Step started = clicks({kInitialMasterButton});
  const Step added = [](ProgramFixture& fixture) {
    fixture.driver.click(kInitialMasterButton);
    fixture.driver.click(fixture.program.addNode);
  };
  std::vector<Command> table;
  for (const ProgramCase& program : programs()) {
    table.push_back(
        {program.name, "Initial Master", clicks({}), clicks({kInitialMasterButton}), {"Ostrel_MasterInit"}, true});
    table.push_back({program.name, "Shutdown", started, clicks({program.shutdown}), {"Ostrel_MasterShutdown"}, true});
    if (!program.addNode) continue;
    table.push_back({program.name, "Add Node", started, clicks({program.addNode}), {"Ostrel_NodeAdd"}, true});
    table.push_back({program.name, "Remove Node", added, clicks({program.removeNode}), {"Ostrel_NodeRemove"}, true});
  }
  // clang-format off
  table.insert(table.end(), {
      {"DictFetch", "Read SDO", added, clicks({dictfetch::kReadSdoButton}), {"Ostrel_SdoRead"}, true},
      {"DictStore", "SDO Send", added, clicks({dictstore::kSdoSendButton}), {"Ostrel_SdoWrite"}, true},
      {"ProcData", "PDO Write", added, clicks({procdata::kPdoWriteButton}), {"Ostrel_PdoWrite"}, true},
      {"ProcData", "Remote", added, clicks({procdata::kRemoteButton}), {"Ostrel_PdoRemote"}, true},
      {"Metronome", "Change SYNC ID", added, clicks({metronome::kChangeSyncIdButton}),
       {"Ostrel_SyncIdChange", "Ostrel_SyncIdGet"}, true},
      {"Metronome", "Send SYNC", added, clicks({metronome::kSendSyncButton}), {"Ostrel_SyncSend", "Ostrel_SyncListGet"},
       true},
      {"Metronome", "choosing an added node",
       [added](ProgramFixture& fixture) {
         added(fixture);
         fixture.driver.pick(kNodeSelector, 1);
       },
       [](ProgramFixture& fixture) { fixture.driver.pick(kNodeSelector, 0); }, {"Ostrel_SyncIdGet"}, false},
      {"Eavesdrop", "Load EDS", started, clicks({eavesdrop::kLoadEdsButton}),
       {"Ostrel_NodeAddWithEds"}, true},
  });
  // clang-format on
  return table;
}

TEST(WaitCursorTest, ShowsWhileEachCallThatMayBlockRunsWhateverItsOutcome) {
  for (const Command& command : commands()) {
    for (const std::uint16_t code : {std::uint16_t{OSTREL_OK}, std::uint16_t{OSTREL_INVALID_BIT_RATE}}) {
      SCOPED_TRACE(command.program + ": " + command.name + (code ? ", failing" : ""));
      std::vector<std::pair<std::string, bool>> calls;  // with the wait cursor at the time
      std::vector<bool> underBoxes;
      ProgramFixture fixture(program(command.program));
      afx::testing::Driver& driver = fixture.driver;
      fixture.open();
      command.prepare(fixture);
      ASSERT_TRUE(fixture.boxes().empty());

      fixture.library.watch([&](const std::string& call) { calls.emplace_back(call, driver.waitCursor()); });
      driver.onMessageBox(
          [&](const afx::MessageBoxRequest&) { return underBoxes.push_back(driver.waitCursor()), IDOK; });
      driver.onFileDialog([&](const afx::FileDialogRequest&) {
        underBoxes.push_back(driver.waitCursor());
        return std::optional<std::string>("/home/op/io.eds");
      });
      fixture.library.answer(command.operations.front(), code);
      command.give(fixture);

      // A failed call ends the command; the calls after it are made only on success.
      const std::size_t made = code ? 1 : command.operations.size();
      for (std::size_t i = 0; i < made; ++i) {
        const std::string& operation = command.operations[i];
        int seen = 0;
        for (const auto& [call, waitCursor] : calls) {
          if (!call.starts_with(operation + "(")) continue;
          ++seen;
          EXPECT_TRUE(waitCursor) << call;
        }
        EXPECT_GT(seen, 0) << operation << " was not called";
      }
      EXPECT_FALSE(driver.waitCursor());
      for (const bool waitCursor : underBoxes) EXPECT_FALSE(waitCursor);
      EXPECT_EQ(fixture.boxes().size(), code && command.failureReported ? 1u : 0u);
      fixture.library.watch(nullptr);
    }
  }
}

}  // namespace
}  // namespace ostrel::console::tests
