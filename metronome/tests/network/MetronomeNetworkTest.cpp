// Metronome with the real library on the simulated network, in virtual time: its SYNC makes a
// device's synchronous transmit PDOs flow, and its list shows the transmissions still to go.
#include <gtest/gtest.h>

#include <string>

#include "console/testing/NetworkProgram.h"
#include "console/testing/NewPdoData.h"
#include "metronome/MetronomeDlg.h"

namespace ostrel::metronome {
namespace {

struct MetronomeNetworkTest : ::testing::Test {
  console::testing::NetworkProgram<CMetronomeDlg> network;
  console::testing::OpenedProgram<CMetronomeDlg>& program = network.program();
  afx::testing::Driver& driver = network.driver();
};

TEST_F(MetronomeNetworkTest, SendSyncMakesTheSynchronousPdosFlowAndCountsDown) {
  driver.click(console::kInitialMasterButton);
  driver.pick(console::kNodeSelector, 2);
  driver.click(kAddNodeButton);
  ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;
  EXPECT_EQ(driver.control(kSyncIdEdit).text(), "80");

  // TPDO2 of the device (its analogue inputs) goes out at every SYNC, and only then.
  network.run(5);
  console::testing::newPdoData(0x283);
  network.run(5);
  EXPECT_FALSE(console::testing::newPdoData(0x283));

  program.retype(kSyncIdEdit, "80");
  program.retype(kSyncTimerEdit, "100");
  program.retype(kSendTimesEdit, "20");
  driver.click(kSendSyncButton);
  ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;
  EXPECT_EQ(driver.control(kSyncList).items(), std::vector<std::string>{"SYNC: 80 , Timer: 100 , Times: 20"});

  network.run(5);
  EXPECT_TRUE(console::testing::newPdoData(0x283));

  // Another Send SYNC on another COB-ID: the list shows both, the first one counted down.
  program.retype(kSyncIdEdit, "81");
  program.retype(kSendTimesEdit, "3");
  driver.click(kSendSyncButton);
  const std::vector<std::string> lines = driver.control(kSyncList).items();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "SYNC: 81 , Timer: 100 , Times: 3");
  EXPECT_EQ(lines[0], "SYNC: 80 , Timer: 100 , Times: 14");  // the first at once, then one every 100 ms
}

// The node refuses a SYNC COB-ID that CiA 301 keeps for another service: the box says 25, and the
// abort code with its meaning is behind it.
TEST_F(MetronomeNetworkTest, ARefusedSyncIdHasTheAbortBehindItsBox) {
  driver.click(console::kInitialMasterButton);
  driver.pick(console::kNodeSelector, 2);
  driver.click(kAddNodeButton);
  program.retype(kSyncIdEdit, "1");
  driver.click(kChangeSyncIdButton);
  ASSERT_EQ(driver.messageBoxes().size(), 1u);
  const afx::MessageBoxRequest& box = driver.messageBoxes()[0];
  EXPECT_EQ(box.text, "ChangeSYNCID Error, = 25");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.details, "25: the SDO transfer was aborted: 0x06090030 invalid value for parameter");
  EXPECT_EQ(driver.control(kSyncIdEdit).text(), "80");  // read back
}

}  // namespace
}  // namespace ostrel::metronome
