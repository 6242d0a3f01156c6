#pragma once
// UTF-8 text as edit fields see it: characters (code points), not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::afx::utf8 {

// A malformed byte becomes U+FFFD.
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view text);
// The length of the longest prefix of text within maxBytes that splits no character.
std::size_t fittingPrefix(std::string_view text, std::size_t maxBytes);

}  // namespace ostrel::afx::utf8
