// DictFetch with the real library on the simulated network, in virtual time: a person's first
// session — start at 10 kbit/s, add a simulated CiA 401 device, read its objects.
#include <gtest/gtest.h>

#include <string>

#include "console/PlovanSDK.h"
#include "console/testing/OpenedProgram.h"
#include "dictfetch/DictFetchDlg.h"
#include "platform/ostrel/Testing.h"

namespace ostrel::dictfetch {
namespace {

using Items = std::vector<std::string>;

struct DictFetchNetworkTest : ::testing::Test {
  DictFetchNetworkTest() { library::testing::useVirtualTime(true); }
  ~DictFetchNetworkTest() override {
    opened.reset();
    // The port stays open for a program's run; the next test's program opens it again.
    uart_Close(console::console().port);
    library::testing::useVirtualTime(false);
  }

  std::string read(std::string_view index, std::string_view subIndex) {
    program.retype(kIndexEdit, index);
    program.retype(kSubIndexEdit, subIndex);
    driver.click(kReadSdoButton);
    const afx::Control& results = driver.control(kResultList);
    return results.selection() < 0 ? "" : results.items()[static_cast<std::size_t>(results.selection())];
  }

  // Closed (its master shut down) before virtual time is switched off.
  std::unique_ptr<console::testing::OpenedProgram<CDictFetchDlg>> opened =
      std::make_unique<console::testing::OpenedProgram<CDictFetchDlg>>();
  console::testing::OpenedProgram<CDictFetchDlg>& program = *opened;
  afx::testing::Driver& driver = program.driver;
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

}  // namespace
}  // namespace ostrel::dictfetch
