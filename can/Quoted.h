#pragma once
// Outside input (a word of a trace or config file, a binding) as a message quotes it: in single
// quotes, cut after kQuotedMax characters, every byte that is not printable ASCII written \xNN, so
// a message stays one short line and a file cannot send escape sequences to the user's terminal.
// Printing a text printable again changes nothing: a reason quoting a word is made printable whole.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace ostrel::can {

constexpr std::size_t kQuotedMax = 40;

inline std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

inline std::string quoted(std::string_view text) {
  const bool cut = text.size() > kQuotedMax;
  return "'" + printable(text.substr(0, kQuotedMax)) + (cut ? "...'" : "'");
}

}  // namespace ostrel::can
