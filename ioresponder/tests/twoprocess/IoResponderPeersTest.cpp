// The programs speak CANopen to each other across processes: IoResponder runs in a process of its
// own as node 5 (ioresponder-peer), ostrel-sim hosts the virtualcan bus with a simulated device as
// node 1, and DictFetch, DictStore, ProcData and Metronome run here one after another on the same
// bus, as a person would run them. Real time: each wait is bounded by the library's timeouts or a
// guard on the other process's output.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/testing/NewPdoData.h"
#include "console/testing/OpenedProgram.h"
#include "dictfetch/DictFetchDlg.h"
#include "dictstore/DictStoreDlg.h"
#include "metronome/MetronomeDlg.h"
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"
#include "platform/ostrel/tests/twoprocess/support/SimProcess.h"
#include "procdata/ProcDataDlg.h"

namespace ostrel::ioresponder {
namespace {

using namespace std::chrono_literals;
using Items = std::vector<std::string>;
using library::test::SimOnFreeBus;
using library::test::SimProcess;

constexpr int k125kbps = 3;
constexpr int kResponderNode = 5;
constexpr int kDeviceNode = 1;

class IoResponderPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.start({"--nodes", std::to_string(kDeviceNode), "--rate", "125"}));
    responder_.emplace(OSTREL_IORESPONDER_PEER, std::vector<std::string>{std::to_string(kResponderNode)});
    ASSERT_TRUE(responder_->waitForOutput("ioresponder: running", 3s)) << responder_->output();
  }

  // IoResponder said this, within a guard.
  ::testing::AssertionResult responderSays(const std::string& text) {
    if (responder_->waitForOutput(text, 3s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "IoResponder did not say \"" << text << "\"; it said:\n"
                                         << responder_->output();
  }

  SimOnFreeBus sim_;
  std::optional<SimProcess> responder_;
};

// The line DictFetch selects after a read: the new one.
std::string selectedLine(const afx::Control& list) {
  return list.selection() < 0 ? "" : list.items()[static_cast<std::size_t>(list.selection())];
}

TEST_F(IoResponderPeers, DictFetchAndDictStoreReadAndWriteTheControllersIo) {
  std::optional<console::testing::OpenedProgram<dictfetch::CDictFetchDlg>> fetch(std::in_place);
  ASSERT_TRUE(fetch->startOnBus(k125kbps, kResponderNode, dictfetch::kAddNodeButton));
  fetch->retype(dictfetch::kIndexEdit, "6000");
  fetch->retype(dictfetch::kSubIndexEdit, "01");
  fetch->driver.click(dictfetch::kReadSdoButton);
  const std::string read = selectedLine(fetch->driver.control(dictfetch::kResultList));
  ASSERT_TRUE(read.starts_with("6000-01: ")) << read;
  // The byte read is the one IoResponder answered with.
  EXPECT_TRUE(responderSays("event: SDO Read 6000-01: " + read.substr(9, 2)));
  fetch->retype(dictfetch::kSubIndexEdit, "03");
  fetch->driver.click(dictfetch::kReadSdoButton);
  EXPECT_EQ(selectedLine(fetch->driver.control(dictfetch::kResultList)), "6000-03: 11 00 09 06 : Read Abort");
  EXPECT_TRUE(responderSays("event: SDO Abort 6000-03: 11 00 09 06"));
  console::testing::endRun(fetch);

  std::optional<console::testing::OpenedProgram<dictstore::CDictStoreDlg>> store(std::in_place);
  ASSERT_TRUE(store->startOnBus(k125kbps, kResponderNode, dictstore::kAddNodeButton));
  store->retype(dictstore::kIndexEdit, "6200");
  store->retype(dictstore::kSubIndexEdit, "01");
  store->retype(dictstore::kDataEdit1, "5A");
  store->driver.click(dictstore::kSdoSendButton);
  EXPECT_EQ(store->driver.control(dictstore::kResultList).items(), Items{"6200-01: : Write OK"});
  EXPECT_TRUE(responderSays("event: SDO Write 6200-01: OK"));
  EXPECT_TRUE(responderSays("outputs: 005A"));
  store->retype(dictstore::kIndexEdit, "6000");
  store->driver.click(dictstore::kSdoSendButton);
  EXPECT_EQ(store->driver.control(dictstore::kResultList).items(),
            (Items{"6000-01: 00 00 02 06 : Write Abort", "6200-01: : Write OK"}));
  EXPECT_TRUE(responderSays("event: SDO Abort 6000-01: 00 00 02 06"));
  console::testing::endRun(store);
}

TEST_F(IoResponderPeers, ProcDataDrivesTheOutputsAndAsksForTheInputs) {
  std::optional<console::testing::OpenedProgram<procdata::CProcDataDlg>> proc(std::in_place);
  ASSERT_TRUE(proc->startOnBus(k125kbps, kDeviceNode, procdata::kAddNodeButton));
  proc->retype(procdata::kCobIdEdit, "205");
  proc->retype(procdata::kDataEdit1, "01");
  proc->retype(procdata::kDataEdit1 + 1, "80");
  proc->driver.pick(procdata::kLengthBox, "2");
  proc->driver.click(procdata::kPdoWriteButton);
  EXPECT_EQ(proc->driver.control(procdata::kResultList).items(), Items{"205: 01 80 : Write OK"});
  EXPECT_TRUE(responderSays("event: PDO 205 Output: 01 80"));
  EXPECT_TRUE(responderSays("outputs: 8001"));

  proc->retype(procdata::kCobIdEdit, "185");
  proc->driver.click(procdata::kRemoteButton);
  // The module's TPDO 1 carries the controller's inputs: those IoResponder lists for the request.
  const Items lines = proc->driver.control(procdata::kResultList).items();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "205: 01 80 : Write OK");
  ASSERT_TRUE(lines[0].starts_with("185: ") && lines[0].ends_with(" : Remote OK")) << lines[0];
  const std::string inputs = lines[0].substr(5, 5);  // "04 4A"
  EXPECT_EQ(lines[0], "185: " + inputs + " : Remote OK");
  EXPECT_TRUE(responderSays("event: PDO 185 Remote: " + inputs));
  console::testing::endRun(proc);
}

TEST_F(IoResponderPeers, MetronomesSyncMakesTheDevicesSynchronousPdosFlow) {
  std::optional<console::testing::OpenedProgram<metronome::CMetronomeDlg>> metronome(std::in_place);
  ASSERT_TRUE(metronome->startOnBus(k125kbps, kDeviceNode, metronome::kAddNodeButton));
  console::testing::newPdoData(0x281);
  metronome->retype(metronome::kSyncIdEdit, "80");
  metronome->retype(metronome::kSyncTimerEdit, "50");
  metronome->retype(metronome::kSendTimesEdit, "1000");
  metronome->driver.click(metronome::kSendSyncButton);
  ASSERT_TRUE(metronome->driver.messageBoxes().empty()) << metronome->driver.messageBoxes()[0].text;
  const Items lines = metronome->driver.control(metronome::kSyncList).items();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("SYNC: 80 , Timer: 50 , Times: ")) << lines[0];

  // The device's TPDO2 goes out at every SYNC: within a second it has arrived here.
  bool flowed = false;
  for (const auto guard = std::chrono::steady_clock::now() + 1s; !flowed && std::chrono::steady_clock::now() < guard;)
    flowed = console::testing::newPdoData(0x281);
  EXPECT_TRUE(flowed);
  console::testing::endRun(metronome);
}

}  // namespace
}  // namespace ostrel::ioresponder
