// The request handlers on threads of their own, as the library calls them, while the dialog's
// timer takes their lines: every line that reaches the list is whole, and nothing else is shared.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "console/ConsoleSettings.h"
#include "console/testing/OpenedProgram.h"
#include "console/testing/RecordingLibrary.h"
#include "ioresponder/IoResponderDlg.h"
#include "ioresponder/PendingLine.h"

namespace ostrel::ioresponder {
namespace {

// Three handler threads write lines while this thread ticks and clears. Every line that arrives
// must match one of the two whole forms.
TEST(ConcurrentHandlers, LinesArriveWholeWhileTheTimerTakesThem) {
  console::testing::RecordingLibrary library;
  console::testing::OpenedProgram<CIoResponderDlg> program;
  // Emptying the slot keeps a line from an earlier test out of the list.
  TakePendingLine();
  program.driver.click(console::kInitialMasterButton);
  library.inputs = 0x1234;
  // The request leaves index and sub-index at 0, so SdoRead answers with the no-object abort
  // matched below.
  library.answerRequest({.cobId = 0x181});

  // Whichever thread finishes first sets done, which ends the ticking loop; join then waits for
  // the others.
  std::atomic<bool> done = false;
  std::vector<std::thread> handlers;
  for (const char* kind : {"RemotePdo", "SdoRead", "RemotePdo"})
    handlers.emplace_back([&done, handler = library.handler(kind)] {
      for (int call = 0; call < 2000; ++call) handler();
      done = true;
    });
  // The dialog's thread ticks meanwhile; the list clears itself now and then.
  while (!done) {
    program.driver.advance(std::chrono::milliseconds(console::kDialogTimerPeriod_ms));
    if (program.driver.control(kEventList).itemCount() > 50) program.driver.click(kClearButton);
  }
  for (std::thread& handler : handlers) handler.join();
  // One more tick moves any line left after the threads have finished.
  program.driver.advance(std::chrono::milliseconds(console::kDialogTimerPeriod_ms));

  // A torn or mixed line fails to match either alternative.
  const std::regex whole("PDO 181 Remote: 34 12|SDO Abort 0000-00: 00 00 02 06");
  const std::vector<std::string> lines = program.driver.control(kEventList).items();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

// Four writers race one taker; every line taken, and the one left at the end, must be whole.
TEST(ConcurrentHandlers, TheSlotHoldsTheLatestLineWhole) {
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 4; ++writer)
    writers.emplace_back([writer] {
      for (int line = 0; line < 5000; ++line)
        SetPendingLine(CString(("writer " + std::to_string(writer) + " line " + std::to_string(line)).c_str()));
    });
  const std::regex whole("writer [0-3] line [0-9]+");
  int taken = 0;
  for (int take = 0; take < 20000; ++take) {
    const CString line = TakePendingLine();
    if (line.IsEmpty()) continue;
    ++taken;
    ASSERT_TRUE(std::regex_match(line.GetString(), whole)) << line.GetString();
  }
  for (std::thread& writer : writers) writer.join();
  // After the writers have joined, the slot holds at most one line, and taking it leaves the slot
  // empty.
  const CString last = TakePendingLine();
  EXPECT_TRUE(last.IsEmpty() || std::regex_match(last.GetString(), whole));
  EXPECT_TRUE(TakePendingLine().IsEmpty());
  // At least one line must have been seen, either during the race or at the end.
  EXPECT_GT(taken + (last.IsEmpty() ? 0 : 1), 0);
}

}  // namespace
}  // namespace ostrel::ioresponder
