// ProcData with the real library on the simulated network, in virtual time: the poll lists a
// device's changing inputs, Remote gets its answer, and PDO Write sets its outputs.
#include <gtest/gtest.h>

#include <string>

#include "console/testing/NetworkProgram.h"
#include "ostrel/Ostrel.h"
#include "procdata/ProcDataDlg.h"

namespace ostrel::procdata {
namespace {

using Items = std::vector<std::string>;

struct ProcDataNetworkTest : ::testing::Test {
  // The lines that start with prefix.
  Items linesOf(const std::string& prefix) const {
    Items lines;
    for (const std::string& line : driver.control(kResultList).items())
      if (line.starts_with(prefix)) lines.push_back(line);
    return lines;
  }
  void addNode3() {
    driver.click(console::kInitialMasterButton);
    driver.pick(console::kNodeSelector, 2);
    driver.click(kAddNodeButton);
    ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;
  }

  void run(int ticks) { network.run(ticks); }

  console::testing::NetworkProgram<CProcDataDlg> network;
  console::testing::OpenedProgram<CProcDataDlg>& program = network.program();
  afx::testing::Driver& driver = network.driver();
};

TEST_F(ProcDataNetworkTest, ThePollListsEachInputStepOnceAndStopsWithRemoveNode) {
  addNode3();
  run(50);
  // TPDO1, the digital inputs, comes on entering Operational and whenever the lit input moves on
  // (every 1.5 s from the device's boot): one line for each step, none for the ticks in between.
  EXPECT_EQ(linesOf("183: "), (Items{"183: 01 00 : Get TxPDO", "183: 02 00 : Get TxPDO", "183: 04 00 : Get TxPDO",
                                     "183: 08 00 : Get TxPDO"}));

  driver.click(kRemoveNodeButton);
  const std::size_t lines = driver.control(kResultList).items().size();
  run(10);
  EXPECT_EQ(driver.control(kResultList).items().size(), lines);
}

TEST_F(ProcDataNetworkTest, RemoteGetsTheAnswerAndPdoWriteSetsTheOutputs) {
  addNode3();
  driver.click(kClearButton);
  program.retype(kCobIdEdit, "183");
  driver.click(kRemoteButton);
  ASSERT_EQ(driver.control(kResultList).items().size(), 1u);
  EXPECT_TRUE(driver.control(kResultList).items()[0].ends_with(" : Remote OK"));
  EXPECT_EQ(driver.control(kResultList).items()[0].size(), std::string("183: 00 00 : Remote OK").size());

  // RPDO1: digital outputs 1..16.
  program.retype(kCobIdEdit, "203");
  program.retype(kDataEdit1, "5A");
  program.retype(kDataEdit1 + 1, "01");
  driver.pick(kLengthBox, "2");
  driver.click(kPdoWriteButton);
  ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;
  EXPECT_EQ(linesOf("203: "), Items{"203: 5A 01 : Write OK"});
  run(1);
  std::uint32_t length = 0;
  std::uint8_t outputs[OSTREL_SDO_READ_MAX] = {};
  ASSERT_EQ(Ostrel_SdoRead(0, 3, 0x6200, 1, &length, outputs, 1), OSTREL_OK);
  EXPECT_EQ(outputs[0], 0x5A);
}

}  // namespace
}  // namespace ostrel::procdata
