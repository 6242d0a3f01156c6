#pragma once
// The text of a single-line edit field with its selection, as typing and pasting change it.
// Positions and the limit count characters (code points), not bytes.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace ostrel::afx {

// Characters [start, end); start == end is a caret.
struct TextRange {
  std::size_t start;
  std::size_t end;
  bool operator==(const TextRange&) const = default;
};

class EditModel {
 public:
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
  static constexpr char32_t kBackspace = 0x08;

  std::string text() const;
  // The program's text (SetWindowText): the limit does not apply. The caret goes to the end.
  void setText(std::string_view text);

  std::size_t limit() const { return limit_; }
  // What EM_LIMITTEXT sets: 0 means no limit. Text longer than the limit stays.
  void setLimit(std::size_t characters);

  TextRange selection() const { return selection_; }
  // Clamped to the text; a reversed range is put in order.
  void select(TextRange range);
  void moveCaretToEnd();

  // A typed character: a printable one replaces the selection when the text then fits the
  // limit; backspace deletes the selection or the character before the caret; other control
  // characters change nothing. False when the text did not change.
  bool type(char32_t character);
  // The Delete key: deletes the selection or the character after the caret. False when the text
  // did not change.
  bool deleteForward();
  std::string selectedText() const;
  // Pasted text: its first line replaces the selection, cut to what the limit leaves room for.
  // Returns the characters inserted; nothing changes when none fit.
  std::size_t paste(std::string_view text);

 private:
  void replaceSelection(std::u32string_view with);

  std::u32string text_;
  TextRange selection_{0, 0};
  std::size_t limit_ = kNoLimit;
};

}  // namespace ostrel::afx
