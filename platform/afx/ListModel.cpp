#include "platform/afx/ListModel.h"

#include <algorithm>

namespace ostrel::afx {
namespace {

unsigned char folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool sortsBefore(std::string_view left, std::string_view right) {
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                      [](char l, char r) { return folded(l) < folded(r); });
}

int ListModel::add(std::string_view item) {
  const int index = sorted_ ? items_.insertSorted(item, sortsBefore) : items_.append(item);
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

}  // namespace ostrel::afx
