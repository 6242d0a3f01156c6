// DictStore's write, against the recording library: the bytes and length handed over, the line
// for each outcome, the sorted list, the filter and limits, and the error box.
#include <gtest/gtest.h>

#include "console/testing/OpenedProgram.h"
#include "console/testing/RecordingLibrary.h"
#include "dictstore/DictStoreDlg.h"
#include "ostrel/Ostrel.h"

namespace ostrel::dictstore {
namespace {

using Items = std::vector<std::string>;

// Each test starts with the node added through Add Node, and the recording library answers and
// logs every call.
struct DictStoreTest : ::testing::Test {
  void SetUp() override { program.startWithNode(kAddNodeButton); }
  const afx::Control& results() const { return driver.control(kResultList); }

  console::testing::RecordingLibrary library;
  console::testing::OpenedProgram<CDictStoreDlg> program;
  afx::testing::Driver& driver = program.driver;
};

// All four default bytes are handed over, but the length is 1. Picking "3" in the box changes only
// the length, and the emptied second edit reads as 00.
TEST_F(DictStoreTest, TheDefaultsWriteOneByteAndTheLengthFollowsTheBox) {
  driver.click(kSdoSendButton);
  EXPECT_EQ(library.calls().back(), "Ostrel_SdoWrite(0, 1, 0x1000, 0x00, 1, [12 34 AB CD], 1)");
  EXPECT_EQ(results().items(), Items{"1000-00: : Write OK"});

  driver.pick(kLengthBox, "3");
  program.retype(kDataEdit1 + 1, "");
  driver.click(kSdoSendButton);
  EXPECT_EQ(library.calls().back(), "Ostrel_SdoWrite(0, 1, 0x1000, 0x00, 3, [12 00 AB CD], 1)");
}

// Clearing first leaves exactly one line per case. The last case reports 300 bytes while giving
// the buffer's 20.
TEST_F(DictStoreTest, TheLineShowsTheReplyAndTheOutcome) {
  struct Case {
    std::uint16_t code;
    std::vector<std::uint8_t> reply;
    std::uint32_t length;
    std::string line;
  };
  const Case cases[] = {
      {OSTREL_SDO_ABORTED, {0x0A, 0x0B}, 2, "1000-00: 0A 0B : Write Abort"},
      {OSTREL_OK, {}, 0, "1000-00: : Write OK"},
      // A length past the 20-byte reply buffer shows the buffer only.
      {OSTREL_SDO_ABORTED, std::vector<std::uint8_t>(20, 0x11), 300,
       [] {
         // Builds the expected line: the prefix, then "11 " twenty times, then the abort suffix.
         std::string line = "1000-00: ";
         for (int i = 0; i < 20; ++i) line += "11 ";
         return line + ": Write Abort";
       }()},
  };
  for (const Case& c : cases) {
    library.answer("Ostrel_SdoWrite", c.code);
    library.answerData(c.reply, c.length);
    driver.click(kClearButton);
    driver.click(kSdoSendButton);
    ASSERT_EQ(results().items().size(), 1u);
    EXPECT_EQ(results().items()[0], c.line);
  }
  EXPECT_TRUE(driver.messageBoxes().empty());
}

// Lines sort by text, and the selection stays -1 because OnSdoSend never selects a line.
TEST_F(DictStoreTest, LinesStaySortedAndTheSelectionStays) {
  program.retype(kIndexEdit, "2000");
  driver.click(kSdoSendButton);
  program.retype(kIndexEdit, "1000");
  driver.click(kSdoSendButton);
  driver.click(kSdoSendButton);
  EXPECT_EQ(results().items(), (Items{"1000-00: : Write OK", "1000-00: : Write OK", "2000-00: : Write OK"}));
  EXPECT_EQ(results().selection(), -1);
}

// "g a" keeps only "a", sent as the first byte 0A, and "7F0" stops at "7F". The emptied index is
// sent as 0x0000.
TEST_F(DictStoreTest, OnlyHexDigitsReachTheEditsWithinTheirLimits) {
  program.retype(kDataEdit1, "g a");
  program.retype(kIndexEdit, "");
  program.retype(kSubIndexEdit, "7F0");
  EXPECT_EQ(driver.control(kDataEdit1).text(), "a");
  EXPECT_EQ(driver.control(kSubIndexEdit).text(), "7F");
  driver.click(kSdoSendButton);
  EXPECT_EQ(library.calls().back(), "Ostrel_SdoWrite(0, 1, 0x0000, 0x7F, 1, [0A 34 AB CD], 1)");
  EXPECT_EQ(results().items(), Items{"0000-7F: : Write OK"});
}

// OSTREL_INVALID_COB_ID shows as 5 in the box. No line is added, and the code stays as the last
// error.
TEST_F(DictStoreTest, AnyOtherCodeIsReportedAndAddsNoLine) {
  library.answer("Ostrel_SdoWrite", OSTREL_INVALID_COB_ID);
  driver.click(kSdoSendButton);
  ASSERT_EQ(driver.messageBoxes().size(), 1u);
  EXPECT_EQ(driver.messageBoxes()[0].text, "SDO Write Error, = 5");
  EXPECT_TRUE(results().items().empty());
  EXPECT_EQ(console::console().lastError, OSTREL_INVALID_COB_ID);
}

}  // namespace
}  // namespace ostrel::dictstore
