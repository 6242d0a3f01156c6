// Typing and pasting: EM_LIMITTEXT, and the filter in PreTranslateMessage that sees every typed
// character, a combo box's edit field included.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/tests/SampleFixture.h"

namespace ostrel::afx::tests {
namespace {

using Edit = SampleFixture;
using Typed = std::vector<std::pair<int, char32_t>>;

TEST_F(Edit, TheLimitHoldsForTypingButNotForTheProgram) {
  // OnInitDialog: limit 4, text "12".
  ASSERT_TRUE(driver.type(kCode, "345"));
  EXPECT_EQ(driver.control(kCode).text(), "1234");
  ASSERT_TRUE(driver.type(kCode, "\b9"));
  EXPECT_EQ(driver.control(kCode).text(), "1239");
  ASSERT_TRUE(driver.select(kCode, {0, 4}));
  ASSERT_TRUE(driver.type(kCode, "7"));
  EXPECT_EQ(driver.control(kCode).text(), "7");

  dialog.m_code.SetWindowText("123456");
  ASSERT_TRUE(driver.type(kCode, "7"));
  EXPECT_EQ(driver.control(kCode).text(), "123456");
  ASSERT_TRUE(driver.type(kCode, "\b\b\b7"));
  EXPECT_EQ(driver.control(kCode).text(), "1237");

  char buffer[4];
  EXPECT_EQ(dialog.m_code.GetWindowText(buffer, 4), 3);
  EXPECT_STREQ(buffer, "123");
}

TEST_F(Edit, APasteIsCutToTheLimit) {
  const struct {
    const char* before;
    TextRange selection;
    const char* pasted;
    const char* after;
  } cases[] = {
      {"12", {2, 2}, "345678", "1234"},  // cut to what the limit leaves
      {"1234", {4, 4}, "5", "1234"},     // full: nothing goes in
      {"1234", {1, 3}, "ABC", "1AB4"},   // replaces the selection
      {"", {0, 0}, "AB\r\nCD", "AB"},    // the first line only
      {"", {0, 0}, "xÄ", "xÄ"},          // characters, not bytes; the filter does not see them
  };
  for (const auto& c : cases) {
    dialog.m_code.SetWindowText(c.before);
    ASSERT_TRUE(driver.select(kCode, c.selection));
    ASSERT_TRUE(driver.paste(kCode, c.pasted));
    EXPECT_EQ(driver.control(kCode).text(), c.after) << c.before << " + " << c.pasted;
  }
}

TEST_F(Edit, PreTranslateMessageSeesEveryCharacterAndMaySwallowIt) {
  // The sample's filter drops 'x'.
  ASSERT_TRUE(driver.type(kCode, "x3"));
  EXPECT_EQ(driver.control(kCode).text(), "123");

  // The node selector's edit field: the filter sees its characters too.
  ASSERT_TRUE(driver.type(kNode, "7x"));
  EXPECT_EQ(driver.control(kNode).text(), "    17");

  ASSERT_TRUE(driver.paste(kCode, "x"));  // Ctrl+V is 0x16 to the filter
  EXPECT_EQ(driver.control(kCode).text(), "123x");
  EXPECT_EQ(dialog.typed, (Typed{{kCode, U'x'}, {kCode, U'3'}, {kNode, U'7'}, {kNode, U'x'}, {kCode, 0x16}}));

  // A filter that lets only digits through stops pastes too.
  dialog.swallow += DialogInput::kPasteCharacter;
  ASSERT_TRUE(driver.paste(kNode, "9"));
  EXPECT_EQ(driver.control(kNode).text(), "  17");  // the entry "17" named, as it spells itself
}

TEST_F(Edit, DeleteCutAndCopyWorkOnTheSelectionOrTheNextCharacter) {
  enum class Action { Delete, Cut, Copy };
  const struct {
    TextRange selection;
    Action action;
    const char* after;
    std::optional<std::string> clipboard;
  } cases[] = {
      {{1, 1}, Action::Delete, "134", std::nullopt},   // the character after the caret
      {{4, 4}, Action::Delete, "1234", std::nullopt},  // nothing after the caret
      {{1, 3}, Action::Delete, "14", std::nullopt},
      {{1, 3}, Action::Cut, "14", "23"},
      {{2, 2}, Action::Cut, "1234", ""},  // nothing selected: nothing taken
      {{0, 4}, Action::Copy, "1234", "1234"},
  };
  for (const auto& c : cases) {
    dialog.m_code.SetWindowText("1234");
    ASSERT_TRUE(driver.select(kCode, c.selection));
    std::optional<std::string> clipboard;
    if (c.action == Action::Delete)
      ASSERT_TRUE(driver.pressDelete(kCode));
    else
      clipboard = c.action == Action::Cut ? driver.cut(kCode) : driver.copy(kCode);
    EXPECT_EQ(driver.control(kCode).text(), c.after) << static_cast<int>(c.action);
    EXPECT_EQ(clipboard, c.clipboard) << static_cast<int>(c.action);
  }
  EXPECT_EQ(dialog.typed, (Typed{{kCode, DialogInput::kCutCharacter},
                                 {kCode, DialogInput::kCutCharacter},
                                 {kCode, DialogInput::kCopyCharacter}}));

  // A filter that swallows Ctrl+X keeps the text, and the clipboard gets nothing.
  dialog.swallow += DialogInput::kCutCharacter;
  ASSERT_TRUE(driver.select(kCode, {0, 4}));
  EXPECT_EQ(driver.cut(kCode), std::nullopt);
  EXPECT_EQ(driver.control(kCode).text(), "1234");
  EXPECT_EQ(driver.copy(kStart), std::nullopt);  // a button has no text to copy, nor to delete
  EXPECT_FALSE(driver.pressDelete(kStart));
}

}  // namespace
}  // namespace ostrel::afx::tests
