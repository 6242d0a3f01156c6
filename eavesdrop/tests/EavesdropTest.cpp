// Eavesdrop against the recording library: listen mode, the node's EMCY COB-ID and PDO
// declarations, Load EDS through the file dialog, and the monitor pass on the dialog timer.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "console/ConsoleSettings.h"
#include "console/testing/OpenedProgram.h"
#include "console/testing/RecordingLibrary.h"
#include "eavesdrop/EavesdropDlg.h"
#include "ostrel/Ostrel.h"

namespace ostrel::eavesdrop {
namespace {

using Items = std::vector<std::string>;
using Calls = std::vector<std::string>;
using NodeAnswer = console::testing::RecordingLibrary::NodeAnswer;
using PdoAnswer = console::testing::RecordingLibrary::PdoAnswer;

// Each test drives the dialog against a library that records every call as text and answers as
// scripted.
struct EavesdropTest : ::testing::Test {
  // Every test begins with the master started, so listen mode is set and the dialog timer runs.
  void SetUp() override { driver.click(console::kInitialMasterButton); }
  const afx::Control& monitor() const { return driver.control(kMonitorList); }
  // The calls of one step, from a fresh record.
  Calls callsOf(const std::function<void()>& step) {
    // Clearing first makes the result hold only the step's own calls.
    library.clearCalls();
    step();
    return library.calls();
  }
  Calls pass() {
    // Advancing exactly one timer period gives exactly one monitor pass.
    return callsOf([this] { driver.advance(std::chrono::milliseconds(console::kDialogTimerPeriod_ms)); });
  }
  void addNode(int node) {
    // The selector is zero-based, so node n is entry n - 1.
    driver.pick(console::kNodeSelector, node - 1);
    driver.click(kAddNodeButton);
  }
  // The file dialog answers with path (nothing: cancelled).
  void chooseFile(std::optional<std::string> path) {
    // An empty optional makes the dialog behave as cancelled.
    driver.onFileDialog([path = std::move(path)](const afx::FileDialogRequest&) { return path; });
  }

  // Declared before program, so it is constructed first and destroyed last.
  console::testing::RecordingLibrary library;
  console::testing::OpenedProgram<CEavesdropDlg> program;
  afx::testing::Driver& driver = program.driver;
};

TEST_F(EavesdropTest, TheMasterListensOnceItRuns) {
  // The listen-mode call is the last one the start made.
  EXPECT_EQ(library.calls().back(), "Ostrel_ListenModeSet(0, 1, 1)");
  EXPECT_TRUE(driver.window().timers().running(console::kDialogTimerId));
}

TEST_F(EavesdropTest, AddNodeDeclaresTheEmcyCobIdAndTheEightPdosInOrder) {
  const Calls calls = callsOf([this] { addNode(5); });
  // The ten calls are the node add, the EMCY COB-ID, and the eight PDO installs.
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls[0], "Ostrel_NodeAdd(0, 5, 2, 15, 200, 1)");
  EXPECT_EQ(calls[1], "Ostrel_EmcyIdSet(0, 5, 0x085, 1)");
  // Each entry is COB-ID, direction and number, in table order; 0x80 + 5 and each base + 5.
  const char* const cobIds[] = {"0x205, 0, 1", "0x305, 0, 2", "0x405, 0, 3", "0x505, 0, 4",
                                "0x185, 1, 1", "0x285, 1, 2", "0x385, 1, 3", "0x485, 1, 4"};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_TRUE(calls[2 + i].starts_with(std::string("Ostrel_PdoInstall(0, 5, ") + cobIds[i] + ", 255, 0, "))
        << calls[2 + i];
  // Receive PDO 3 maps the second analogue block: 0x64110110 + (4 + k) * 0x100.
  EXPECT_EQ(calls[4],
            "Ostrel_PdoInstall(0, 5, 0x405, 0, 3, 255, 0, 4, [0x64110510 0x64110610 0x64110710 0x64110810], 1)");
  EXPECT_EQ(calls[6],
            "Ostrel_PdoInstall(0, 5, 0x185, 1, 1, 255, 0, 8, [0x60000108 0x60000208 0x60000308 0x60000408 "
            "0x60000508 0x60000608 0x60000708 0x60000808], 1)");
  // Once the node is added, Load EDS is hidden.
  EXPECT_FALSE(driver.control(kLoadEdsButton).visible());

  // Node 127: the highest COB-IDs; a failing declaration is passed over in silence.
  library.answer("Ostrel_PdoInstall", OSTREL_INVALID_BIT_RATE);
  const Calls high = callsOf([this] { addNode(127); });
  EXPECT_EQ(high[1], "Ostrel_EmcyIdSet(0, 127, 0x0FF, 1)");
  EXPECT_TRUE(high[5].starts_with("Ostrel_PdoInstall(0, 127, 0x57F, 0, 4,")) << high[5];
  EXPECT_EQ(high.size(), 10u);
  EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(EavesdropTest, AFailedAddNodeDeclaresNothing) {
  // When the node add fails, OnNodeAdded never runs.
  library.answer("Ostrel_NodeAdd", OSTREL_NODE_NOT_ANSWERING);
  EXPECT_EQ(callsOf([this] { addNode(5); }), Calls{"Ostrel_NodeAdd(0, 5, 2, 15, 200, 1)"});
}

TEST_F(EavesdropTest, LoadEdsAddsTheNodeFromTheChosenFileInOneCall) {
  // Cancelling calls nothing, keeps Load EDS visible and still records the dialog request.
  chooseFile(std::nullopt);
  EXPECT_TRUE(callsOf([this] { driver.click(kLoadEdsButton); }).empty());
  EXPECT_TRUE(driver.control(kLoadEdsButton).visible());
  const afx::FileDialogRequest& request = driver.fileDialogs().back();
  EXPECT_TRUE(request.open);
  EXPECT_EQ(request.flags, static_cast<DWORD>(OFN_HIDEREADONLY));
  ASSERT_EQ(request.filters.size(), 1u);

  library.answer("Ostrel_NodeAddWithEds", OSTREL_INVALID_COB_ID);
  // With nothing picked, the default selection adds node 1.
  chooseFile("/home/op/io.eds");
  EXPECT_EQ(callsOf([this] { driver.click(kLoadEdsButton); }),
            Calls{"Ostrel_NodeAddWithEds(0, 1, \"/home/op/io.eds\", 15, 200, 1)"});
  // A failed load reports the returned code and leaves Add Node visible.
  EXPECT_EQ(driver.messageBoxes().back().text, "EDS File Load Error = 5");
  EXPECT_TRUE(driver.control(kAddNodeButton).visible());

  library.answer("Ostrel_NodeAddWithEds", OSTREL_OK);
  // A successful load is one call only, with no EMCY COB-ID or PDO declarations.
  EXPECT_EQ(callsOf([this] { driver.click(kLoadEdsButton); }).size(), 1u);  // no EMCY COB-ID, no PDO
  EXPECT_FALSE(driver.control(kLoadEdsButton).visible());
  EXPECT_FALSE(driver.control(kAddNodeButton).visible());
  EXPECT_TRUE(driver.control(kRemoveNodeButton).enabled());
  EXPECT_EQ(console::console().nodeTable[1], 1);
}

TEST_F(EavesdropTest, APathLongerThanTheBufferIsRefusedWithAMessage) {
  // 1 + 94 + 4 = 99 bytes fits exactly, and tooLong is one byte more.
  const std::string fits = "/" + std::string(kEdsPathMax - 5, 'a') + ".eds";
  const std::string tooLong = "/" + std::string(kEdsPathMax - 4, 'a') + ".eds";
  ASSERT_EQ(fits.size(), kEdsPathMax);
  chooseFile(tooLong);
  EXPECT_TRUE(callsOf([this] { driver.click(kLoadEdsButton); }).empty());
  EXPECT_EQ(driver.messageBoxes().back().text, "EDS File Path Too Long = 100 bytes (99 at most)");
  chooseFile(fits);
  EXPECT_EQ(callsOf([this] { driver.click(kLoadEdsButton); }),
            Calls{"Ostrel_NodeAddWithEds(0, 1, \"" + fits + "\", 15, 200, 1)"});
}

TEST_F(EavesdropTest, APassShowsTheNodeInItsLinesAlwaysEightBytes) {
  library.answerNode({.nmtState = 5,
                      .emcyId = 0x85,
                      .emcy = {0x10, 0x23, 0x01},
                      .rxPdos = {0x205, 0x305},
                      .txPdos = {0x185},
                      .txCount = {}});
  library.answerPdo(0x205, {.bytes = {0xFF}, .length = 1});
  // A failed PDO read leaves its line out.
  library.answerPdo(0x305, {.code = OSTREL_INVALID_ARGUMENT, .bytes = {}});  // left out
  library.answerPdo(0x185, {.bytes = {0x01, 0x00}, .length = 2});
  // Reads follow their ID list in order, including the one that fails.
  EXPECT_EQ(pass(), (Calls{"Ostrel_NodeStateGet(0, 1, 1)", "Ostrel_EmcyIdGet(0, 1, 1)", "Ostrel_EmcyRead(0, 1, 1)",
                           "Ostrel_RxPdoIdsGet(0, 1, 1)", "Ostrel_PdoRead(0, 0x205, 1)", "Ostrel_PdoRead(0, 0x305, 1)",
                           "Ostrel_TxPdoIdsGet(0, 1, 1)", "Ostrel_PdoRead(0, 0x185, 1)"}));
  // The list does not keep insertion order: the EMCY line, added after the NMT line, comes first.
  // Every line shows eight bytes however few arrived.
  EXPECT_EQ(monitor().items(), (Items{"EMCY 85 : 10 23 01 00 00 00 00 00 ", "NMT State: Operation mode",
                                      "RxPDO 205 : FF 00 00 00 00 00 00 00 ", "TxPDO 185 : 01 00 00 00 00 00 00 00 "}));
  // The last call, the read of 0x185, succeeded, so lastError is OK although 0x305 failed.
  EXPECT_EQ(console::console().lastError, OSTREL_OK);  // the last call's
  EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(EavesdropTest, TheNmtLineNamesTheStatesItKnows) {
  // States 0 and 6 are unknown and give the bare label.
  const std::pair<std::uint8_t, const char*> states[] = {{4, "NMT State: Stop mode"},
                                                         {5, "NMT State: Operation mode"},
                                                         {127, "NMT State: Pre-operation mode"},
                                                         {0, "NMT State:"},
                                                         {6, "NMT State:"}};
  for (const auto& [state, line] : states) {
    library.answerNode({.nmtState = state, .emcyId = 0, .emcy = {}, .rxPdos = {}, .txPdos = {}, .txCount = {}});
    pass();
    EXPECT_EQ(monitor().items(), Items{line});
  }
}

TEST_F(EavesdropTest, ResultsDecideWhichLinesAPassShows) {
  library.answerNode({.nmtState = 5, .emcyId = 0x81, .emcy = {}, .rxPdos = {0x201}, .txPdos = {0x181}, .txCount = {}});
  // A read with nothing received still yields its line.
  library.answer("Ostrel_EmcyRead", OSTREL_NOTHING_RECEIVED);  // nothing received yet: shown all the same
  // The failed state query drops the NMT line.
  library.answer("Ostrel_NodeStateGet", OSTREL_INVALID_NODE);
  library.answer("Ostrel_RxPdoIdsGet", OSTREL_ALREADY_STARTED);  // no RxPDO lines; the TxPDOs still come
  library.answerPdo(0x181, {.code = OSTREL_NOTHING_RECEIVED, .bytes = {}});
  pass();
  EXPECT_EQ(monitor().items(), (Items{"EMCY 81 : 00 00 00 00 00 00 00 00 ", "TxPDO 181 : 00 00 00 00 00 00 00 00 "}));
  // The read of 0x181 was the last call of the pass.
  EXPECT_EQ(console::console().lastError, OSTREL_NOTHING_RECEIVED);

  library.answer("Ostrel_EmcyRead", OSTREL_INVALID_PORT);
  library.answerNode({.nmtState = 5, .emcyId = 0, .emcy = {}, .rxPdos = {}, .txPdos = {}, .txCount = {}});
  const Calls calls = pass();
  // With an EMCY COB-ID of 0, the read is skipped even though it would fail anyway.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ostrel_EmcyRead(0, 1, 1)"), 0);  // no EMCY COB-ID
}

TEST_F(EavesdropTest, ACountBeyondTheListReadsTheListOnly) {
  std::vector<std::uint16_t> ids;
  for (std::uint16_t i = 0; i < 10; ++i) ids.push_back(static_cast<std::uint16_t>(0x181 + i));
  // The reported count of 200 is far beyond the ten IDs, yet only those ten are read.
  library.answerNode({.nmtState = 5, .emcyId = 0, .emcy = {}, .rxPdos = {}, .txPdos = ids, .txCount = 200});
  const Calls calls = pass();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.starts_with("Ostrel_PdoRead"); }),
            10);
}

TEST_F(EavesdropTest, ChoosingANodeShowsItAtOnceOrEmptiesTheMonitor) {
  addNode(3);
  // Node 6 is not added, so Load EDS shows again.
  driver.pick(console::kNodeSelector, 5);
  EXPECT_TRUE(driver.control(kLoadEdsButton).visible());
  pass();
  // A timer pass still queries node 6.
  EXPECT_FALSE(monitor().items().empty());  // a node not added is queried all the same
  driver.pick(console::kNodeSelector, 5);
  // Choosing it again empties the monitor instead of showing a pass.
  EXPECT_TRUE(monitor().items().empty());

  // Entry 2 is node 3, which is added, so a pass runs at once.
  const Calls calls = callsOf([this] { driver.pick(console::kNodeSelector, 2); });
  EXPECT_EQ(calls.front(), "Ostrel_NodeStateGet(0, 3, 1)");
  EXPECT_FALSE(monitor().items().empty());
  EXPECT_FALSE(driver.control(kLoadEdsButton).visible());

  driver.click(kShutdownButton);
  // After shutdown the timer no longer runs, so a period brings no calls.
  EXPECT_TRUE(pass().empty());
  EXPECT_TRUE(monitor().items().empty());
}

}  // namespace
}  // namespace ostrel::eavesdrop
