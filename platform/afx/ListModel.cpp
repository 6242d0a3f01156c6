#include "platform/afx/ListModel.h"

#include <algorithm>
#include <utility>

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

int ListModel::add(std::string item) {
  const auto before = [](const std::string& l, const std::string& r) { return sortsBefore(l, r); };
  const auto at = sorted_ ? std::upper_bound(items_.begin(), items_.end(), item, before) : items_.end();
  const auto index = static_cast<int>(at - items_.begin());
  items_.insert(at, std::move(item));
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
