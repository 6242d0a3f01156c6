// IoResponder with the real library on the simulated network, in virtual time: the network's
// remote master exercises the module as a device, and the event lines reach the list.
#include <gtest/gtest.h>

#include <string>

#include "console/testing/NetworkProgram.h"
#include "ioresponder/IoResponderDlg.h"
#include "ioresponder/PendingLine.h"
#include "ostrel/PlovanSDK.h"

namespace ostrel::ioresponder {
namespace {

struct IoResponderNetworkTest : ::testing::Test {
  IoResponderNetworkTest() { TakePendingLine(); }  // the slot lives for the whole process
  void run(int ticks) { network.run(ticks); }

  console::testing::NetworkProgram<CIoResponderDlg> network;
  console::testing::OpenedProgram<CIoResponderDlg>& program = network.program();
  afx::testing::Driver& driver = network.driver();
};

TEST_F(IoResponderNetworkTest, TheRemoteMastersRequestsBecomeEventLines) {
  driver.click(console::kInitialMasterButton);
  ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;
  run(50);
  // RPDO 1 every 500 ms, an SDO read of the inputs every second; requests that fall due within
  // one tick leave only the last line.
  int outputs = 0;
  int reads = 0;
  for (const std::string& line : driver.control(kEventList).items()) {
    if (line.starts_with("PDO 201 Output: ")) ++outputs;
    if (line.starts_with("SDO Read 6000-01: ")) ++reads;
  }
  EXPECT_GE(outputs, 3);
  EXPECT_GE(reads, 3);

  // The remote master's writes reached the controller's DO module, off at start.
  std::uint32_t word = 0;
  plovan_ReadDO(console::console().port, 1, 16, &word);
  EXPECT_NE(word, 0u);
}

}  // namespace
}  // namespace ostrel::ioresponder
