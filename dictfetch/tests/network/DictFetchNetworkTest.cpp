// DictFetch with the real library on the simulated network, in virtual time: a person's first
// session — start at 10 kbit/s, add a simulated CiA 401 device, read its objects.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/testing/NetworkProgram.h"
#include "dictfetch/DictFetchDlg.h"

namespace ostrel::dictfetch {
namespace {

using Items = std::vector<std::string>;

struct DictFetchNetworkTest : ::testing::Test {
  std::string read(std::string_view index, std::string_view subIndex) {
    program.retype(kIndexEdit, index);
    program.retype(kSubIndexEdit, subIndex);
    driver.click(kReadSdoButton);
    const afx::Control& results = driver.control(kResultList);
    return results.selection() < 0 ? "" : results.items()[static_cast<std::size_t>(results.selection())];
  }

  console::testing::NetworkProgram<CDictFetchDlg> network;
  console::testing::OpenedProgram<CDictFetchDlg>& program = network.program();
  afx::testing::Driver& driver = network.driver();
};

std::string hexBytes(std::string_view text) {
  std::string out;
  for (const char c : text) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(c));
    out += byte;
  }
  return out;
}

TEST_F(DictFetchNetworkTest, ReadsADevicesObjectsExpeditedAndSegmented) {
  driver.pick(console::kNodeSelector, 2);  // disabled until the master runs
  driver.click(console::kInitialMasterButton);
  driver.pick(console::kNodeSelector, 2);
  driver.click(kAddNodeButton);
  ASSERT_TRUE(driver.messageBoxes().empty()) << driver.messageBoxes()[0].text;

  EXPECT_EQ(read("1000", "00"), "1000-00: 91 01 0F 00 ");
  EXPECT_EQ(read("1018", "01"), "1018-01: F2 04 00 00 ");
  EXPECT_EQ(read("1008", "00"), "1008-00: " + hexBytes("Ostrel IO 401 16DI 16DO 12AI 12AO"));
  // The abort code's bytes, least significant first.
  EXPECT_EQ(read("1000", "01"), "1000-01: 11 00 09 06 : Read Abort");
  EXPECT_EQ(read("5FFF", "00"), "5FFF-00: 00 00 02 06 : Read Abort");
  EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(DictFetchNetworkTest, AddingAnAbsentNodeSaysTheNodeDoesNotAnswer) {
  driver.click(console::kInitialMasterButton);
  driver.pick(console::kNodeSelector, 8);
  driver.click(kAddNodeButton);
  ASSERT_EQ(driver.messageBoxes().size(), 1u);
  EXPECT_EQ(driver.messageBoxes()[0].text, "AddNode Error, = 12");
  EXPECT_TRUE(driver.control(kAddNodeButton).visible());
}

// The box keeps its words; the reason is behind it, where an operator without a terminal sees it.
// (In real time: a slot in virtual time takes no binding.)
TEST(DictFetchBadBindingTest, InitialMasterHasTheBindingsReasonBehindItsBox) {
  ASSERT_EQ(Ostrel_SlotBind(0, "nosuchplugin:can0"), OSTREL_OK);
  std::optional<console::testing::OpenedProgram<CDictFetchDlg>> program(std::in_place);
  program->driver.click(console::kInitialMasterButton);
  const std::vector<afx::MessageBoxRequest> boxes = program->driver.messageBoxes();
  console::testing::endRun(program);
  ASSERT_EQ(Ostrel_SlotBind(0, nullptr), OSTREL_OK);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Initial Error, = 19");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_TRUE(
      boxes[0].details.starts_with("19: slot 0 has no bus (bound by --slot): nosuchplugin:can0: no Qt CAN plugin"))
      << boxes[0].details;
}

// An abort is a read's outcome here, a line and no box: the library's last error still names it.
TEST_F(DictFetchNetworkTest, AReadAbortedByTheNodeLeavesItsCodeAndMeaningWithTheLibrary) {
  driver.click(console::kInitialMasterButton);
  driver.pick(console::kNodeSelector, 2);
  driver.click(kAddNodeButton);
  EXPECT_EQ(read("5FFF", "00"), "5FFF-00: 00 00 02 06 : Read Abort");
  EXPECT_TRUE(driver.messageBoxes().empty());
  char text[256] = {};
  ASSERT_EQ(Ostrel_LastErrorText(0, text, sizeof text), OSTREL_OK);
  EXPECT_EQ(std::string(text),
            "25: the SDO transfer was aborted: 0x06020000 object does not exist in the object dictionary");
}

}  // namespace
}  // namespace ostrel::dictfetch
