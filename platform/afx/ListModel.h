#pragma once
// The items of a combo box or list box and its selection.
//
// A sorted list inserts each new item at its place in case-insensitive order: ASCII letters
// compare folded to lower case, every other byte by its value, so a blank sorts before every
// digit and "    5" before "  42" before "127". An item goes after the items that compare equal
// to it. An unsorted list appends. The selection stays on its item when items are inserted
// before it.

#include <string_view>

#include "platform/afx/LineStore.h"

namespace ostrel::afx {

bool sortsBefore(std::string_view left, std::string_view right);
// Whether a text names an item: equal but for blanks at either end and the case of ASCII letters
// (the console's entries carry leading blanks that nobody types).
bool names(std::string_view text, std::string_view item);

class ListModel {
 public:
  explicit ListModel(bool sorted) : sorted_(sorted) {}

  // The index where the item went.
  int add(std::string_view item);
  void clear();
  int count() const { return items_.size(); }
  // index in [0, count()).
  std::string_view item(int index) const { return items_[index]; }
  // -1: nothing selected.
  int selection() const { return selection_; }
  // An index out of range, -1 included, selects nothing and answers false.
  bool select(int index);
  // The first item the text names, or -1.
  int find(std::string_view text) const;

 private:
  bool sorted_;
  LineStore items_;
  int selection_ = -1;
};

}  // namespace ostrel::afx
