/*
 * Converts between UTF-8 bytes and code points, and finds byte cuts that leave each character
 * whole.
 */
#include "platform/afx/Utf8.h"

#include <algorithm>

namespace ostrel::afx::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the sequence a lead byte starts, 0 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Writes the lead byte with the bits above shift, then one continuation byte per 6 bits: U+00E9
// with shift 6 gives C3 A9.
void append(std::string& out, char32_t bits, int shift, unsigned lead) {
  out += static_cast<char>(lead | (bits >> shift));
  for (shift -= 6; shift >= 0; shift -= 6) out += static_cast<char>(0x80 | ((bits >> shift) & 0x3F));
}

}  // namespace

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = sequenceLength(lead);
    bool wellFormed = length != 0 && i + length <= text.size();
    // Masks off the length marker: a 3-byte lead keeps 0x7F >> 3 = 0x0F, its low four bits.
    char32_t code = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      wellFormed = isContinuation(byte);
      code = (code << 6) | (byte & 0x3Fu);
    }
    out += wellFormed ? code : kReplacement;
    // A bad sequence consumes only its lead byte, so a short E2 41 at the end gives U+FFFD then A.
    i += wellFormed ? length : 1;
  }
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t code : text) {
    if (code < 0x80)
      out += static_cast<char>(code);
    else if (code < 0x800)
      append(out, code, 6, 0xC0);
    else if (code < 0x10000)
      append(out, code, 12, 0xE0);
    else
      append(out, code, 18, 0xF0);
  }
  return out;
}

std::size_t fittingPrefix(std::string_view text, std::size_t maxBytes) {
  std::size_t length = std::min(text.size(), maxBytes);
  while (length > 0 && length < text.size() && isContinuation(static_cast<unsigned char>(text[length]))) --length;
  return length;
}

}  // namespace ostrel::afx::utf8
