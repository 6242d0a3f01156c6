// DictFetch's read, against the recording library: the edits as typed, the line for each
// outcome, the sorted list with the new line selected, and the error box.
#include <gtest/gtest.h>

#include "console/testing/OpenedProgram.h"
#include "console/testing/RecordingLibrary.h"
#include "dictfetch/DictFetchDlg.h"
#include "ostrel/Ostrel.h"

namespace ostrel::dictfetch {
namespace {

using Items = std::vector<std::string>;

// Each test starts with the node already added through Add Node. read() retypes both edits and
// then clicks Read SDO.
struct DictFetchTest : ::testing::Test {
  void SetUp() override { program.startWithNode(kAddNodeButton); }
  void read(std::string_view index, std::string_view subIndex) {
    program.retype(kIndexEdit, index);
    program.retype(kSubIndexEdit, subIndex);
    driver.click(kReadSdoButton);
  }
  const afx::Control& results() const { return driver.control(kResultList); }

  console::testing::RecordingLibrary library;
  console::testing::OpenedProgram<CDictFetchDlg> program;
  afx::testing::Driver& driver = program.driver;
};

// Clearing before each click leaves exactly one line per case. lastError follows the code even for
// an abort, and the recorded call shows slot 0, node 1, the default 1000/00 and mode 1.
TEST_F(DictFetchTest, TheLineShowsTheBytesAndTheAbort) {
  struct Case {
    std::uint16_t code;
    std::vector<std::uint8_t> bytes;
    std::uint32_t length;
    std::string line;
  };
  const Case cases[] = {
      {OSTREL_OK, {1, 2, 3, 4}, 4, "1000-00: 01 02 03 04 "},
      {OSTREL_SDO_ABORTED, {1, 2, 3, 4}, 4, "1000-00: 01 02 03 04 : Read Abort"},
      {OSTREL_OK, {}, 0, "1000-00: "},
      {OSTREL_SDO_ABORTED, {}, 0, "1000-00: : Read Abort"},
  };
  for (const Case& c : cases) {
    library.answer("Ostrel_SdoRead", c.code);
    library.answerData(c.bytes, c.length);
    driver.click(kClearButton);
    driver.click(kReadSdoButton);
    EXPECT_EQ(results().items(), Items{c.line});
    EXPECT_EQ(console::console().lastError, c.code);
  }
  EXPECT_TRUE(driver.messageBoxes().empty());
  EXPECT_EQ(library.calls().back(), "Ostrel_SdoRead(0, 1, 0x1000, 0x00, 1)");
}

// Each byte shown takes three characters ("EE "). The expected size therefore proves the reported
// 1000 was cut to OSTREL_SDO_READ_MAX bytes.
TEST_F(DictFetchTest, ALengthBeyondTheBufferShowsTheBufferOnly) {
  library.answerData(std::vector<std::uint8_t>(OSTREL_SDO_READ_MAX, 0xEE), 1000);
  driver.click(kReadSdoButton);
  ASSERT_EQ(results().items().size(), 1u);
  EXPECT_EQ(results().items()[0].size(), std::string("1000-00: ").size() + 3 * OSTREL_SDO_READ_MAX);
}

// The two equal "1000-00" lines sort ahead of "2000-00". The last one added sits at 0 or 1,
// depending on where the list placed it, hence EXPECT_LE.
TEST_F(DictFetchTest, LinesStaySortedAndTheNewOneIsSelected) {
  read("2000", "00");
  read("1000", "00");
  read("1000", "00");
  EXPECT_EQ(results().items(), (Items{"1000-00: ", "1000-00: ", "2000-00: "}));
  EXPECT_LE(results().selection(), 1);
  driver.click(kClearButton);
  EXPECT_TRUE(results().items().empty());
}

// Every character of "g x-" is dropped, so the index reads 0x0000. "1a2B5" stops at four digits
// and reads case-blind as 0x1A2B, and "a" reads as 0x0A.
TEST_F(DictFetchTest, OnlyHexDigitsReachTheEditsWithinTheirLimits) {
  read("g x-", "");
  EXPECT_EQ(driver.control(kIndexEdit).text(), "");
  EXPECT_EQ(library.calls().back(), "Ostrel_SdoRead(0, 1, 0x0000, 0x00, 1)");
  EXPECT_EQ(results().items(), Items{"0000-00: "});

  read("1a2B5", "a");
  EXPECT_EQ(driver.control(kIndexEdit).text(), "1a2B");
  EXPECT_EQ(driver.control(kSubIndexEdit).text(), "a");
  EXPECT_EQ(library.calls().back(), "Ostrel_SdoRead(0, 1, 0x1A2B, 0x0A, 1)");
  program.retype(kSubIndexEdit, "123");
  EXPECT_EQ(driver.control(kSubIndexEdit).text(), "12");
  // Ctrl+V comes as a character the filter drops: nothing is pasted, hexadecimal or not.
  driver.select(kSubIndexEdit, {0, 2});
  driver.paste(kSubIndexEdit, "FF");
  EXPECT_EQ(driver.control(kSubIndexEdit).text(), "12");

  // The filter covers the selectors' edit fields too.
  driver.type(console::kNodeSelector, "z");
  // The 'z' is dropped, so the node selector keeps its text "    1".
  EXPECT_EQ(driver.control(console::kNodeSelector).text(), "    1");
}

// OSTREL_INVALID_COB_ID shows as 5 in the box text, under the caption "Error".
TEST_F(DictFetchTest, AnyOtherCodeIsReportedAndAddsNoLine) {
  library.answer("Ostrel_SdoRead", OSTREL_INVALID_COB_ID);
  driver.click(kReadSdoButton);
  ASSERT_EQ(driver.messageBoxes().size(), 1u);
  EXPECT_EQ(driver.messageBoxes()[0].text, "SDO Read Error, = 5");
  EXPECT_EQ(driver.messageBoxes()[0].caption, "Error");
  EXPECT_TRUE(results().items().empty());
  EXPECT_EQ(console::console().lastError, OSTREL_INVALID_COB_ID);
}

}  // namespace
}  // namespace ostrel::dictfetch
