// IoResponder against the recording library and SDK: the start that installs the handlers and
// declares the module's PDOs, each handler's answer, I/O and event line, and the timer that moves
// the line into the list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/ConsoleSettings.h"
#include "console/testing/OpenedProgram.h"
#include "console/testing/RecordingLibrary.h"
#include "ioresponder/IoResponderDlg.h"
#include "ioresponder/PendingLine.h"
#include "ostrel/Ostrel.h"

namespace ostrel::ioresponder {
namespace {

using Items = std::vector<std::string>;
using Calls = std::vector<std::string>;
using Request = console::testing::RecordingLibrary::Request;

// SetUp starts the master, so each test begins with every handler installed and the timer running.
struct IoResponderTest : ::testing::Test {
  void SetUp() override {
    TakePendingLine();  // the slot lives for the whole process
    driver.click(console::kInitialMasterButton);
  }
  const afx::Control& events() const { return driver.control(kEventList); }
  // Advances the driver by one dialog timer period.
  void tick() { driver.advance(std::chrono::milliseconds(console::kDialogTimerPeriod_ms)); }
  // The handler of that kind run once on request; the calls it made.
  Calls handle(const std::string& kind, Request request) {
    // Queues the request that the handler's fetch call will return. Clearing the calls then leaves
    // only the handler's own calls to be returned.
    library.answerRequest(std::move(request));
    library.clearCalls();
    library.handler(kind)();
    return library.calls();
  }
  // The event line it left, moved into the list by the next tick.
  std::string lineOf(const std::string& kind, Request request) {
    handle(kind, std::move(request));
    // Clearing first leaves this handler's line as the list's only item after the tick. An empty
    // string means the handler left no line.
    driver.click(kClearButton);
    tick();
    return events().items().empty() ? "" : events().items()[0];
  }

  // The library is declared first, so it is constructed before the program and destroyed after it.
  console::testing::RecordingLibrary library;
  console::testing::OpenedProgram<CIoResponderDlg> program;
  afx::testing::Driver& driver = program.driver;
};

TEST_F(IoResponderTest, StartingInstallsTheHandlersAndDeclaresTheModulesPdos) {
  // The first two calls come from the console's start and the rest from OnMasterStarted. Master ID
  // 1 gives COB-IDs 0x201 and 0x181.
  EXPECT_EQ(library.calls(),
            (Calls{"uart_Open(\"\")", "Ostrel_MasterInit(0, 7, 1, 0, 1)", "Ostrel_SdoReadIsrInstall(0, handler)",
                   "Ostrel_SdoWriteIsrInstall(0, handler)", "Ostrel_OutputPdoIsrInstall(0, handler)",
                   "Ostrel_PdoInstall(0, 1, 0x201, 0, 1, 255, 0, 0, [], 1)", "Ostrel_RemotePdoIsrInstall(0, handler)",
                   "Ostrel_PdoInstall(0, 1, 0x181, 1, 1, 255, 0, 0, [], 1)"}));
  EXPECT_TRUE(driver.window().timers().running(console::kDialogTimerId));
}

TEST_F(IoResponderTest, AFailedInstallIsReportedAndTheStartGoesOn) {
  driver.click(kShutdownButton);
  // Node 127 makes the transmit PDO's COB-ID 0x180 + 127 = 0x1FF.
  driver.pick(console::kNodeSelector, "127");
  library.answer("Ostrel_SdoWriteIsrInstall", OSTREL_ALREADY_STARTED);
  library.clearCalls();
  driver.click(console::kInitialMasterButton);
  // Only the failed install opens a box, and the last call shows that the start went on to the
  // final PDO declaration.
  ASSERT_EQ(driver.messageBoxes().size(), 1u);
  EXPECT_EQ(driver.messageBoxes()[0].text, "Install Write SDO ISR Error, = 9");
  EXPECT_EQ(library.calls().back(), "Ostrel_PdoInstall(0, 127, 0x1FF, 1, 1, 255, 0, 0, [], 1)");
  EXPECT_EQ(console::console().lastError, OSTREL_OK);  // the remote PDO install's
  EXPECT_TRUE(driver.window().timers().running(console::kDialogTimerId));
}

TEST_F(IoResponderTest, SdoReadsAnswerFromTheObjectTable) {
  // Inputs 0x000D give 0D and 00 for sub-indexes 1 and 2. Outputs 0xA534 give A5 for sub-index 2.
  // The request's slot 3 is echoed in every reply.
  library.inputs = 0x000D;
  library.outputs = 0xA534;
  const struct {
    std::uint16_t index;
    std::uint8_t subIndex;
    const char* answer;
    const char* line;
  } cases[] = {
      {0x6000, 1, "Ostrel_SdoReply(3, 0, 0x6000, 0x01, 1, [0D])", "SDO Read 6000-01: 0D"},
      {0x6000, 2, "Ostrel_SdoReply(3, 0, 0x6000, 0x02, 1, [00])", "SDO Read 6000-02: 00"},
      {0x6200, 2, "Ostrel_SdoReply(3, 0, 0x6200, 0x02, 1, [A5])", "SDO Read 6200-02: A5"},
      {0x6200, 0, "Ostrel_SdoReply(3, 0, 0x6200, 0x00, 1, [02])", "SDO Read 6200-00: 02"},
      {0x6000, 3, "Ostrel_SdoAbortSend(3, 1, 0x6000, 0x03, 0x06090011, 1)", "SDO Abort 6000-03: 11 00 09 06"},
      {0x1000, 0, "Ostrel_SdoAbortSend(3, 1, 0x1000, 0x00, 0x06020000, 1)", "SDO Abort 1000-00: 00 00 02 06"},
  };
  for (const auto& c : cases) {
    const Request request{.slot = 3, .index = c.index, .subIndex = c.subIndex};
    EXPECT_EQ(handle("SdoRead", request).back(), c.answer);
    EXPECT_EQ(lineOf("SdoRead", request), c.line);
  }
  // Sub-index 0 is answered without touching the I/O.
  EXPECT_EQ(handle("SdoRead", {.index = 0x6000, .subIndex = 0}),
            (Calls{"Ostrel_SdoReadRequestGet()", "Ostrel_SdoReply(0, 0, 0x6000, 0x00, 1, [02])"}));
}

TEST_F(IoResponderTest, SdoWritesSetOneGroupOfOutputsBeforeTheAnswer) {
  library.outputs = 0x0034;
  // Outputs 0x0034 with 0xA5 into group 2 give 0xA534. The calls are the read, then the write,
  // then the confirmation.
  EXPECT_EQ(handle("SdoWrite", {.index = 0x6200, .subIndex = 2, .data = {0xA5}, .length = 1}),
            (Calls{"Ostrel_SdoWriteRequestGet()", "plovan_ReadDO(7, 1, 16)", "plovan_WriteDO(7, 1, 16, 0xA534)",
                   "Ostrel_SdoReply(0, 1, 0x6200, 0x02, 0, null)"}));
  // Group 1 is then replaced by 0x12 and group 2 is kept, giving 0xA512.
  EXPECT_EQ(lineOf("SdoWrite", {.index = 0x6200, .subIndex = 1, .data = {0x12}, .length = 1}), "SDO Write 6200-01: OK");
  EXPECT_EQ(library.outputs, 0xA512u);

  const struct {
    std::uint16_t index;
    std::uint8_t subIndex;
    std::uint8_t length;
    const char* line;
  } refused[] = {
      {0x6200, 1, 2, "SDO Abort 6200-01: 10 00 07 06"}, {0x6200, 0, 1, "SDO Abort 6200-00: 02 00 01 06"},
      {0x6200, 0, 3, "SDO Abort 6200-00: 02 00 01 06"}, {0x6200, 3, 1, "SDO Abort 6200-03: 11 00 09 06"},
      {0x6000, 1, 1, "SDO Abort 6000-01: 00 00 02 06"},
  };
  for (const auto& c : refused)
    EXPECT_EQ(lineOf("SdoWrite", {.index = c.index, .subIndex = c.subIndex, .data = {0xFF, 0xFF}, .length = c.length}),
              c.line);
  // None of the refused writes changed the outputs.
  EXPECT_EQ(library.outputs, 0xA512u);
}

TEST_F(IoResponderTest, AnOutputPdoForTheModuleSetsEveryOutput) {
  EXPECT_EQ(lineOf("OutputPdo", {.cobId = 0x201, .data = {0x01, 0x80}, .length = 2}), "PDO 201 Output: 01 80");
  EXPECT_EQ(library.outputs, 0x8001u);
  // Too short and not the module's COB-ID: each is dropped after the fetch, with no write and no
  // line.
  for (const Request& ignored : {Request{.cobId = 0x201, .data = {0xFF}, .length = 1},
                                 Request{.cobId = 0x202, .data = {0xFF, 0xFF}, .length = 2}}) {
    EXPECT_EQ(handle("OutputPdo", ignored), Calls{"Ostrel_OutputPdoGet()"});
    EXPECT_EQ(lineOf("OutputPdo", ignored), "");
  }
  EXPECT_EQ(library.outputs, 0x8001u);
}

TEST_F(IoResponderTest, ARemoteRequestForTheModuleReportsTheInputs) {
  library.inputs = 0x1234;
  EXPECT_EQ(lineOf("RemotePdo", {.cobId = 0x181}), "PDO 181 Remote: 34 12");
  // COB-ID 0x182 is not the module's transmit PDO under master ID 1, so no line appears.
  EXPECT_EQ(lineOf("RemotePdo", {.cobId = 0x182}), "");
}

TEST_F(IoResponderTest, AFailedFetchAnswersNothing) {
  for (const char* kind : {"SdoRead", "SdoWrite", "OutputPdo", "RemotePdo"}) {
    // A failed fetch leaves the fetch as the only call and no line, for every kind.
    EXPECT_EQ(handle(kind, {.code = OSTREL_NOTHING_RECEIVED, .cobId = 0x201, .data = {1, 2}, .length = 2}).size(), 1u)
        << kind;
    EXPECT_EQ(lineOf(kind, {.code = OSTREL_NOTHING_RECEIVED, .cobId = 0x201, .data = {1, 2}, .length = 2}), "") << kind;
  }
}

TEST_F(IoResponderTest, OneLineATickTheLatestWinsAndClearLeavesTheWaitingOne) {
  handle("RemotePdo", {.cobId = 0x181});
  handle("SdoRead", {.index = 0x6000, .subIndex = 0});
  // Two lines before one tick: only the SDO read line, written last, reaches the list.
  tick();
  EXPECT_EQ(events().items(), Items{"SDO Read 6000-00: 02"});
  // The slot was emptied by the first tick, so a second tick adds nothing.
  tick();
  EXPECT_EQ(events().items().size(), 1u);

  handle("RemotePdo", {.cobId = 0x181});
  // Clear does not take the waiting remote line; the next tick shows it.
  driver.click(kClearButton);
  tick();
  EXPECT_EQ(events().items(), Items{"PDO 181 Remote: 00 00"});  // sorted: above the SDO lines

  // Shutdown empties the list and stops the timer; the waiting line shows after the next start.
  handle("RemotePdo", {.cobId = 0x181});
  // Shutdown before the tick: the remote line stays in the slot.
  driver.click(kShutdownButton);
  tick();
  EXPECT_TRUE(events().items().empty());
  driver.click(console::kInitialMasterButton);
  tick();
  EXPECT_EQ(events().items(), Items{"PDO 181 Remote: 00 00"});
}

}  // namespace
}  // namespace ostrel::ioresponder
