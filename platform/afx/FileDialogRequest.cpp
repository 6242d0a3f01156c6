/*
 * Splits a filter string on '|' into alternating descriptions and pattern lists, then splits each
 * list on ';'.
 */
#include "platform/afx/FileDialogRequest.h"

namespace ostrel::afx {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    // With end at npos, substr stops at the text's end, so the last field runs to the end: "a|b"
    // gives {"a", "b"} and "" gives {""}.
    fields.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

}  // namespace

std::vector<FileFilter> parseFileFilter(std::string_view filter) {
  std::vector<FileFilter> filters;
  const std::vector<std::string_view> fields = split(filter, '|');
  // Stops at an empty description or at a description with no list after it: "EDS File
  // (*.eds)|*.eds||" gives one filter.
  for (std::size_t i = 0; i + 1 < fields.size() && !fields[i].empty(); i += 2) {
    FileFilter entry{std::string(fields[i]), {}};
    for (const std::string_view pattern : split(fields[i + 1], ';')) entry.patterns.emplace_back(pattern);
    filters.push_back(std::move(entry));
  }
  return filters;
}

}  // namespace ostrel::afx
