/*
 * Orders and matches text byte by byte, folding only ASCII A to Z, so other bytes, UTF-8 included,
 * compare by value. ListModel keeps its items in a LineStore. A sorted list inserts through
 * insertSorted with sortsBefore, which places a new item after the items equal to it. The selected
 * index is shifted so that it stays on its item.
 */
#include "platform/afx/ListModel.h"

#include <algorithm>

namespace ostrel::afx {
namespace {

unsigned char folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

std::string_view withoutEndBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // For example, "  ab \t" becomes "ab", and text of blanks only becomes empty.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool sortsBefore(std::string_view left, std::string_view right) {
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                      [](char l, char r) { return folded(l) < folded(r); });
}

bool names(std::string_view text, std::string_view item) {
  text = withoutEndBlanks(text);
  item = withoutEndBlanks(item);
  // The trimmed lengths must match as well, so "Abc " names " abc" but "Ab" does not.
  return std::equal(text.begin(), text.end(), item.begin(), item.end(),
                    [](char t, char i) { return folded(t) == folded(i); });
}

int ListModel::add(std::string_view item) {
  const int index = sorted_ ? items_.insertSorted(item, sortsBefore) : items_.append(item);
  // An insert at or before the selected index pushes that item one down; a selection of -1 never
  // moves, since index is never negative.
  if (selection_ >= index) ++selection_;
  return index;
}

void ListModel::clear() {
  items_.clear();
  selection_ = -1;
}

bool ListModel::select(int index) {
  const bool inRange = index >= 0 && index < count();
  selection_ = inRange ? index : -1;
  return inRange;
}

int ListModel::find(std::string_view text) const {
  for (int index = 0; index < count(); ++index)
    if (names(text, items_[index])) return index;
  return -1;
}

}  // namespace ostrel::afx
