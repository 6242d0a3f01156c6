// CString as the programs build their result lines and messages with it.
#include <gtest/gtest.h>

#include <string>

#include "platform/afx/CString.h"

namespace {

// Each Format call passes the string's own text as its "%s" argument, so Format must read the old
// text before it writes the new. The three passes append "01 ", "0A " and "FF " after "1000-00: ".
TEST(CStringTest, FormatsTheProgramsLinesReadingItsOwnText) {
  CString line;
  line.Format("%04X-%02X: ", 0x1000u, 0u);
  for (const unsigned byte : {0x01u, 0x0Au, 0xFFu}) line.Format("%s%02X ", (LPCTSTR)line, byte);
  line.Format("%s: Read Abort", line.GetString());
  EXPECT_STREQ(line, "1000-00: 01 0A FF : Read Abort");

  CString message;
  message.Format("AddNode Error, = %d", 65535);
  EXPECT_STREQ(message, "AddNode Error, = 65535");
  message.Format("%03X: ", 0x5u);
  EXPECT_STREQ(message, "005: ");
  message.Format("SYNC: %X , Timer: %u , Times: %lu", 0x80u, 1000u, 10ul);
  EXPECT_STREQ(message, "SYNC: 80 , Timer: 1000 , Times: 10");

  // Longer than any fixed buffer: nothing is cut.
  CString longLine;
  // 400 passes of three characters each give 1200 characters. The last two values, 398 and 399
  // masked with 0xFF, are 0x8E and 0x8F, so the last six characters are "8E 8F ".
  for (int i = 0; i < 400; ++i) longLine.Format("%s%02X ", longLine.GetString(), i & 0xFF);
  EXPECT_EQ(longLine.GetLength(), 1200);
  EXPECT_EQ(std::string(longLine).substr(1194), "8E 8F ");
}

TEST(CStringTest, ConcatenatesAndCompares) {
  CString text = "Open Com";
  text += ' ';
  text += CString("1");
  EXPECT_STREQ(text + " Error", "Open Com 1 Error");
  EXPECT_STREQ("[" + text + ']', "[Open Com 1]");
  EXPECT_EQ(text.GetLength(), 10);

  EXPECT_TRUE(text == "Open Com 1");
  EXPECT_TRUE("Open Com 1" == text);
  EXPECT_FALSE(text == CString("open com 1"));  // case counts
  // Strings compare character by character: '1' comes before '8', so "SYNC: 100" sorts before
  // "SYNC: 80".
  EXPECT_LT(CString("SYNC: 100"), CString("SYNC: 80"));
  EXPECT_GT(text, "Open");

  // A string constructed from nullptr is empty.
  CString none = nullptr;
  EXPECT_TRUE(none.IsEmpty());
  text.Empty();
  EXPECT_TRUE(text == "");
}

}  // namespace
