// Eavesdrop with the real library on the simulated network, in virtual time: listening to a
// device that the network's plant master drives, and seeing its EMCY when it faults.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "can/Frame.h"
#include "console/ConsoleSettings.h"
#include "console/PlovanSDK.h"
#include "console/testing/OpenedProgram.h"
#include "eavesdrop/EavesdropDlg.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "platform/ostrel/Testing.h"
#include "sim/SimulatedNetwork.h"

namespace ostrel::eavesdrop {
namespace {

using Items = std::vector<std::string>;

struct EavesdropNetworkTest : ::testing::Test {
  EavesdropNetworkTest() { library::testing::useVirtualTime(true); }
  ~EavesdropNetworkTest() override {
    opened.reset();
    uart_Close(console::console().port);
    library::testing::useVirtualTime(false);
  }

  // The bus and the dialog's timer, side by side, for that many monitor passes.
  void run(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
      library::testing::advance(canopen::fromMillis(console::kDialogTimerPeriod_ms));
      driver.advance(std::chrono::milliseconds(console::kDialogTimerPeriod_ms));
    }
  }
  std::string lineStarting(const std::string& prefix) const {
    for (const std::string& line : driver.control(kMonitorList).items())
      if (line.starts_with(prefix)) return line;
    return "";
  }

  std::unique_ptr<console::testing::OpenedProgram<CEavesdropDlg>> opened =
      std::make_unique<console::testing::OpenedProgram<CEavesdropDlg>>();
  console::testing::OpenedProgram<CEavesdropDlg>& program = *opened;
  afx::testing::Driver& driver = program.driver;
};

TEST_F(EavesdropNetworkTest, AFullPassShowsTheNodeAndItsFault) {
  driver.click(console::kInitialMasterButton);
  driver.pick(console::kNodeSelector, 2);
  driver.click(kAddNodeButton);
  ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;
  run(25);

  const Items lines = driver.control(kMonitorList).items();
  ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "EMCY 83 : 00 00 00 00 00 00 00 00 ");  // none received yet
  EXPECT_EQ(lines[1], "NMT State: Operation mode");           // started by the plant master
  // The digital outputs the plant master writes, and the inputs the device sends.
  EXPECT_NE(lineStarting("RxPDO 203 : "), "RxPDO 203 : 00 00 00 00 00 00 00 00 ");
  EXPECT_NE(lineStarting("TxPDO 183 : "), "TxPDO 183 : 00 00 00 00 00 00 00 00 ");

  // Another master on the bus switches on every digital output: the device switches them off
  // again and says why: output overload, the error register, the refused pattern.
  canopen::Engine& other = library::simulatedNetwork(0).virtualRuntime->addPeerEngine();
  const std::uint8_t allOn[] = {0xFF, 0xFF};
  other.send(*can::Frame::make(0x203, allOn));
  run(10);  // at 10 kbit/s the bus is busy: the frame waits its turn
  EXPECT_EQ(lineStarting("EMCY 83 : "), "EMCY 83 : 10 23 03 FF FF 00 00 00 ");
}

TEST_F(EavesdropNetworkTest, LoadEdsTakesTheNodesPdosFromOurFileAndAnotherTools) {
  const struct {
    const char* file;
    std::size_t pdoLines;
  } files[] = {{"ostrel_io401.eds", 8}, {"sample_vendor_8dio.eds", 2}};
  driver.click(console::kInitialMasterButton);
  driver.pick(console::kNodeSelector, 2);
  for (const auto& f : files) {
    const std::string path = (sim::shippedEds().parent_path() / f.file).string();
    driver.onFileDialog([path](const afx::FileDialogRequest&) { return path; });
    driver.click(kLoadEdsButton);
    ASSERT_TRUE(driver.messageBoxes().empty()) << f.file << ": " << driver.messageBoxes()[0].text;
    run(15);
    std::size_t pdoLines = 0;
    for (const std::string& line : driver.control(kMonitorList).items())
      if (line.starts_with("RxPDO ") || line.starts_with("TxPDO ")) ++pdoLines;
    EXPECT_EQ(pdoLines, f.pdoLines) << f.file;
    EXPECT_NE(lineStarting("TxPDO 183 : "), "") << f.file;
    driver.click(kRemoveNodeButton);
  }
}

}  // namespace
}  // namespace ostrel::eavesdrop
