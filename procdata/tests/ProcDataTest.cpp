// ProcData against the recording library: PDO Write and Remote with their lines and errors, the
// filter and limits, and the poll of the node's transmit PDOs on the dialog timer.
#include <gtest/gtest.h>

#include <chrono>

#include "console/ConsoleSettings.h"
#include "console/testing/OpenedProgram.h"
#include "console/testing/RecordingLibrary.h"
#include "ostrel/Ostrel.h"
#include "procdata/ProcDataDlg.h"

namespace ostrel::procdata {
namespace {

using Items = std::vector<std::string>;
using Calls = std::vector<std::string>;
using std::chrono::milliseconds;
using PdoAnswer = console::testing::RecordingLibrary::PdoAnswer;

// Each test starts with the program open and a node added through Add Node.
struct ProcDataTest : ::testing::Test {
  void SetUp() override { program.startWithNode(kAddNodeButton); }
  const afx::Control& results() const { return driver.control(kResultList); }
  // The library calls of one poll tick.
  Calls tick() {
    // Clearing first keeps only this tick's calls.
    library.clearCalls();
    // One timer period makes exactly one poll.
    driver.advance(milliseconds(console::kDialogTimerPeriod_ms));
    return library.calls();
  }

  // Declared before program, so it is built before the program and destroyed after it.
  console::testing::RecordingLibrary library;
  console::testing::OpenedProgram<CProcDataDlg> program;
  afx::testing::Driver& driver = program.driver;
};

// Picking "2" still sends all eight bytes, but the line shows only the first two.
TEST_F(ProcDataTest, PdoWriteSendsAllEightBytesAndShowsThoseOfTheLength) {
  driver.click(kPdoWriteButton);
  EXPECT_EQ(library.calls().back(), "Ostrel_PdoWrite(0, 0x201, 0, 8, [01 23 45 67 89 AB CD EF], 1)");
  driver.pick(kLengthBox, "2");
  driver.click(kPdoWriteButton);
  EXPECT_EQ(library.calls().back(), "Ostrel_PdoWrite(0, 0x201, 0, 2, [01 23 45 67 89 AB CD EF], 1)");
  // "4" sorts before ":".
  EXPECT_EQ(results().items(), (Items{"201: 01 23 45 67 89 AB CD EF : Write OK", "201: 01 23 : Write OK"}));
}

// Only "a" survives the filter and reads as 0x0A. The empty COB-ID reads as 0. The limits cut
// "123" to "12" and "FFFF" to "FFF".
TEST_F(ProcDataTest, OnlyHexDigitsReachTheEditsWithinTheirLimits) {
  program.retype(kDataEdit1, "g x-a");
  program.retype(kCobIdEdit, "");
  program.retype(kDataEdit1 + 1, "123");
  EXPECT_EQ(driver.control(kDataEdit1).text(), "a");
  EXPECT_EQ(driver.control(kDataEdit1 + 1).text(), "12");
  driver.pick(kLengthBox, "2");
  driver.click(kPdoWriteButton);
  program.retype(kCobIdEdit, "FFFF");
  EXPECT_EQ(driver.control(kCobIdEdit).text(), "FFF");
  driver.pick(kLengthBox, "1");
  driver.click(kPdoWriteButton);
  EXPECT_EQ(library.calls().back(), "Ostrel_PdoWrite(0, 0xFFF, 0, 1, [0A 12 45 67 89 AB CD EF], 1)");
  EXPECT_EQ(results().items(), (Items{"000: 0A 12 : Write OK", "FFF: 0A : Write OK"}));
}

// The last case reports 200 bytes into an eight-byte buffer, so the line stops at eight.
TEST_F(ProcDataTest, RemoteShowsTheAnswerWithinTheBuffer) {
  struct Case {
    const char* cobId;
    std::vector<std::uint8_t> reply;
    std::uint32_t length;
    std::string line;
  };
  const Case cases[] = {
      {"181", {0x12, 0x34}, 2, "181: 12 34 : Remote OK"},
      {"201", {}, 0, "201: : Remote OK"},
      {"201", std::vector<std::uint8_t>(8, 0x11), 200, "201: 11 11 11 11 11 11 11 11 : Remote OK"},  // cut to 8
  };
  for (const Case& c : cases) {
    program.retype(kCobIdEdit, c.cobId);
    library.answerData(c.reply, c.length);
    // Clearing before each Remote leaves only that case's line.
    driver.click(kClearButton);
    driver.click(kRemoteButton);
    // The recorded call has the slot, COB-ID and mode only.
    EXPECT_EQ(library.calls().back(), "Ostrel_PdoRemote(0, 0x" + std::string(c.cobId) + ", 1)");
    EXPECT_EQ(results().items(), Items{c.line});
  }
}

TEST_F(ProcDataTest, AFailureIsReportedAndAddsNoLine) {
  const struct {
    int button;
    const char* operation;
    std::uint16_t code;
    const char* message;
  } cases[] = {{kPdoWriteButton, "Ostrel_PdoWrite", OSTREL_INVALID_ARGUMENT, "PDO Write Error, = 7"},
               {kRemoteButton, "Ostrel_PdoRemote", OSTREL_INVALID_COB_ID, "PDO Remote Error, = 5"}};
  // The message shows the code in decimal, and lastError keeps it.
  for (const auto& c : cases) {
    library.answer(c.operation, c.code);
    driver.click(c.button);
    EXPECT_EQ(driver.messageBoxes().back().text, c.message);
    EXPECT_EQ(console::console().lastError, c.code);
  }
  // Neither failure added a line.
  EXPECT_TRUE(results().items().empty());
}

// The list stays sorted, keeps duplicate lines, and selects nothing.
TEST_F(ProcDataTest, LinesStandSortedAndIdenticalOnesRepeat) {
  program.retype(kCobIdEdit, "301");
  driver.click(kPdoWriteButton);
  program.retype(kCobIdEdit, "201");
  driver.click(kPdoWriteButton);
  driver.click(kPdoWriteButton);
  const std::string bytes = "01 23 45 67 89 AB CD EF : Write OK";
  EXPECT_EQ(results().items(), (Items{"201: " + bytes, "201: " + bytes, "301: " + bytes}));
  EXPECT_EQ(results().selection(), -1);
}

// 0x281 reports ready 0 and so adds no line. Zero-length data still adds "381: :". The length of
// 40 is cut to 8. No message box appears.
TEST_F(ProcDataTest, ThePollAsksForTheFourTransmitPdosAndShowsOnlyNewData) {
  library.answerPdo(0x181, {.bytes = {0x0F, 0x00}, .length = 2});
  library.answerPdo(0x281, {.ready = 0, .bytes = {0x55}, .length = 1});  // nothing new
  library.answerPdo(0x381, {.bytes = {}, .length = 0});
  library.answerPdo(0x481, {.bytes = std::vector<std::uint8_t>(8, 0xEE), .length = 40});  // cut to 8
  EXPECT_EQ(tick(), (Calls{"Ostrel_PdoRead(0, 0x181, 1)", "Ostrel_PdoRead(0, 0x281, 1)", "Ostrel_PdoRead(0, 0x381, 1)",
                           "Ostrel_PdoRead(0, 0x481, 1)"}));
  EXPECT_EQ(results().items(),
            (Items{"181: 0F 00 : Get TxPDO", "381: : Get TxPDO", "481: EE EE EE EE EE EE EE EE : Get TxPDO"}));
  EXPECT_TRUE(driver.messageBoxes().empty());
}

// The failed write's code survives two poll ticks that fail with another code.
TEST_F(ProcDataTest, ThePollKeepsTheLastErrorCodeAndStopsWithTheNode) {
  library.answer("Ostrel_PdoWrite", OSTREL_INVALID_ARGUMENT);
  driver.click(kPdoWriteButton);
  library.answerPdo(0x181, {.code = OSTREL_ALREADY_STARTED, .bytes = {}});
  tick();
  tick();
  EXPECT_EQ(console::console().lastError, OSTREL_INVALID_ARGUMENT);

  library.answerPdo(0x181, {.bytes = {0x01}, .length = 1});
  driver.click(kRemoveNodeButton);
  // With the node removed, the timer stops and the tick makes no library calls.
  EXPECT_TRUE(tick().empty());
  driver.click(kAddNodeButton);
  tick();
  EXPECT_EQ(results().items(), Items{"181: 01 : Get TxPDO"});
}

// 0x180 + 127 (0x7F) = 0x1FF, and likewise for the other three bases.
TEST_F(ProcDataTest, Node127IsPolledOnItsOwnCobIds) {
  driver.click(kRemoveNodeButton);
  driver.pick(console::kNodeSelector, "127");
  driver.click(kAddNodeButton);
  EXPECT_EQ(tick(), (Calls{"Ostrel_PdoRead(0, 0x1FF, 1)", "Ostrel_PdoRead(0, 0x2FF, 1)", "Ostrel_PdoRead(0, 0x3FF, 1)",
                           "Ostrel_PdoRead(0, 0x4FF, 1)"}));
}

}  // namespace
}  // namespace ostrel::procdata
