/*
 * Keeps the text as UTF-32, so positions and the limit count code points. Conversion to and from
 * UTF-8 happens only in text, setText, selectedText and paste. Every edit goes through
 * replaceSelection, which leaves a caret just after what it inserted.
 */
#include "platform/afx/EditModel.h"

#include <algorithm>
#include <utility>

#include "platform/afx/Utf8.h"

namespace ostrel::afx {

std::string EditModel::text() const { return utf8::encode(text_); }

void EditModel::setText(std::string_view text) {
  text_ = utf8::decode(text);
  moveCaretToEnd();
}

void EditModel::setLimit(std::size_t characters) { limit_ = characters == 0 ? kNoLimit : characters; }

void EditModel::select(TextRange range) {
  if (range.start > range.end) std::swap(range.start, range.end);
  selection_ = {std::min(range.start, text_.size()), std::min(range.end, text_.size())};
}

void EditModel::moveCaretToEnd() { selection_ = {text_.size(), text_.size()}; }

bool EditModel::type(char32_t character) {
  if (character == kBackspace) {
    if (selection_.start == selection_.end) {
      if (selection_.start == 0) return false;
      // At a caret, backspace first widens the selection one character to the left, then deletes
      // it as a selection.
      --selection_.start;
    }
    replaceSelection({});
    return true;
  }
  // C0 control characters, tab included, and DEL are refused.
  if (character < 0x20 || character == 0x7F) return false;
  // kept is what remains once the selection goes: for 10 characters with 3 selected and a limit of
  // 8, kept is 7, so the character goes in and the text becomes 8 long.
  const std::size_t kept = text_.size() - (selection_.end - selection_.start);
  if (kept >= limit_) return false;
  replaceSelection(std::u32string_view(&character, 1));
  return true;
}

bool EditModel::deleteForward() {
  if (selection_.start == selection_.end) {
    if (selection_.end == text_.size()) return false;
    ++selection_.end;
  }
  replaceSelection({});
  return true;
}

std::string EditModel::selectedText() const {
  return utf8::encode(std::u32string_view(text_).substr(selection_.start, selection_.end - selection_.start));
}

std::size_t EditModel::paste(std::string_view text) {
  // Keeps only the text before the first CR or LF. Text without either is taken whole, because
  // find gives npos.
  std::u32string line = utf8::decode(text.substr(0, text.find_first_of("\r\n")));
  const std::size_t kept = text_.size() - (selection_.end - selection_.start);
  // Room is zero when the text is already at or over the limit, which setText allows, so the
  // subtraction cannot wrap. For example, with a limit of 8 and kept 6, pasting "abcd" inserts
  // "ab" and returns 2.
  line.resize(std::min(line.size(), kept >= limit_ ? 0 : limit_ - kept));
  if (line.empty()) return 0;
  replaceSelection(line);
  return line.size();
}

void EditModel::replaceSelection(std::u32string_view with) {
  text_.replace(selection_.start, selection_.end - selection_.start, with);
  selection_.start += with.size();
  selection_.end = selection_.start;
}

}  // namespace ostrel::afx
