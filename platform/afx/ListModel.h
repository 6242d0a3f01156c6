#pragma once
// The items of a combo box or list box and its selection.
//
// A sorted list inserts each new item at its place in case-insensitive order: ASCII letters
// compare folded to lower case, every other byte by its value, so a blank sorts before every
// digit and "    5" before "  42" before "127". An item goes after the items that compare equal
// to it. An unsorted list appends. The selection stays on its item when items are inserted
// before it.

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::afx {

bool sortsBefore(std::string_view left, std::string_view right);

class ListModel {
 public:
  explicit ListModel(bool sorted) : sorted_(sorted) {}

  // The index where the item went.
  int add(std::string item);
  void clear();
  int count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& items() const { return items_; }
  // -1: nothing selected.
  int selection() const { return selection_; }
  // An index out of range, -1 included, selects nothing and answers false.
  bool select(int index);

 private:
  bool sorted_;
  std::vector<std::string> items_;
  int selection_ = -1;
};

}  // namespace ostrel::afx
