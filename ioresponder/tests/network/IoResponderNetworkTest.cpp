// IoResponder with the real library on the simulated network, in virtual time: the network's
// remote master exercises the module as a device, the event lines reach the list, and what
// another node asks of the module is answered on the bus as the list says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "can/Frame.h"
#include "console/testing/NetworkProgram.h"
#include "ioresponder/IoResponderDlg.h"
#include "ioresponder/PendingLine.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "platform/ostrel/WireTap.h"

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

// Another node asks for the module's TPDO 1 (Master ID 5): the answer carries the two input bytes
// the list shows for the request.
TEST_F(IoResponderNetworkTest, ARemoteRequestIsAnsweredWithTheInputsTheListShows) {
  driver.pick(console::kNodeSelector, 4);
  driver.click(console::kInitialMasterButton);
  ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;
  run(2);  // before the remote master's first request
  driver.click(kClearButton);

  runtime::VirtualBusNetwork& bus = *library::simulatedNetwork(console::console().slot).virtualNetwork;
  std::vector<std::string> tpdo1;
  const library::WireTap tap(bus, [&](const can::Frame& frame, canopen::Micros) {
    if (frame.id() == 0x185) tpdo1.push_back(frame.toString());
  });
  bus.engine(bus.addEngine()).send(*can::Frame::parse("185#R"));
  run(1);

  const std::vector<std::string> lines = driver.control(kEventList).items();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(tpdo1);
  const std::string listed = "PDO 185 Remote: ";
  ASSERT_TRUE(lines[0].starts_with(listed)) << lines[0];
  std::string bytes = lines[0].substr(listed.size());  // "04 4A"
  std::erase(bytes, ' ');
  EXPECT_EQ(bytes.size(), 4u) << lines[0];
  EXPECT_EQ(tpdo1, (std::vector<std::string>{"185#R", "185#" + bytes}));
}

}  // namespace
}  // namespace ostrel::ioresponder
