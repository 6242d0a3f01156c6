// Eavesdrop with the real library on the simulated network, in virtual time: listening to a
// device that the network's plant master drives, and seeing its EMCY when it faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "can/Frame.h"
#include "console/testing/NetworkProgram.h"
#include "eavesdrop/EavesdropDlg.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "sim/SimulatedNetwork.h"

namespace ostrel::eavesdrop {
namespace {

using Items = std::vector<std::string>;

struct EavesdropNetworkTest : ::testing::Test {
  std::string lineStarting(const std::string& prefix) const {
    for (const std::string& line : driver.control(kMonitorList).items())
      if (line.starts_with(prefix)) return line;
    return "";
  }

  void run(int ticks) { network.run(ticks); }

  console::testing::NetworkProgram<CEavesdropDlg> network;
  console::testing::OpenedProgram<CEavesdropDlg>& program = network.program();
  afx::testing::Driver& driver = network.driver();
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
  // The digital outputs the plant master writes, and the inputs the device sends: a lit bit each.
  for (const char* pdo : {"RxPDO 203 : ", "TxPDO 183 : "}) {
    const std::string line = lineStarting(pdo);
    ASSERT_FALSE(line.empty()) << pdo;
    EXPECT_NE(line, pdo + std::string("00 00 00 00 00 00 00 00 "));
  }

  // Another master on the bus switches on every digital output: the device switches them off
  // again and says why: output overload, the error register, the refused pattern.
  runtime::VirtualBusNetwork& bus = *library::simulatedNetwork(0).virtualNetwork;
  canopen::Engine& other = bus.engine(bus.addEngine());
  const std::uint8_t allOn[] = {0xFF, 0xFF};
  other.send(*can::Frame::make(0x203, allOn));
  run(10);  // at 10 kbit/s the bus is busy: the frame waits its turn
  EXPECT_EQ(lineStarting("EMCY 83 : "), "EMCY 83 : 10 23 03 FF FF 00 00 00 ");

  // Removed, the node is still asked about on every pass; the library knows nothing of it.
  driver.click(kRemoveNodeButton);
  run(3);
  EXPECT_EQ(driver.control(kMonitorList).items(), Items{});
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

// The box keeps its words; the reader's reason, with the file and its line, is behind it.
TEST_F(EavesdropNetworkTest, AFileThatIsNoEdsHasTheReadersReasonBehindItsBox) {
  const std::filesystem::path path = ::testing::TempDir() + "eavesdrop-not-an-eds.eds";
  std::ofstream(path) << "[FileInfo]\nthis line is no key and value\n";
  driver.click(console::kInitialMasterButton);
  driver.onFileDialog([&path](const afx::FileDialogRequest&) { return path.string(); });
  driver.click(kLoadEdsButton);
  std::filesystem::remove(path);
  ASSERT_EQ(driver.messageBoxes().size(), 1u);
  const afx::MessageBoxRequest& box = driver.messageBoxes()[0];
  EXPECT_EQ(box.text, "EDS File Load Error = 17");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.details, "17: Ostrel_NodeAddWithEds: " + path.string() + ": line 2: expected key=value");
}

}  // namespace
}  // namespace ostrel::eavesdrop
