/*
 * Turns the text of an EDS/DCF value into the little-endian bytes stored for its data type.
 * encodeEdsValue clears `out`, trims the text and dispatches. The string types and the hex byte
 * types go to their own encoders before the type is checked as known. For any other known type an
 * empty text becomes zeros, REAL types go to encodeReal and the rest to encodeInteger, which
 * resolves "$NODEID" sums through parseEdsExpression and checks the range against the type's
 * width. Each encoder appends to `out` and returns a message on failure, or nullopt.
 */
#include "canopen/EdsValue.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "canopen/EdsIni.h"

namespace ostrel::canopen {

namespace {

// Searched in order by edsTypeName; a type not listed here is named by its hex number instead.
constexpr std::pair<DataType, std::string_view> kTypeNames[] = {
    {DataType::Boolean, "BOOLEAN"},
    {DataType::Integer8, "INTEGER8"},
    {DataType::Integer16, "INTEGER16"},
    {DataType::Integer32, "INTEGER32"},
    {DataType::Unsigned8, "UNSIGNED8"},
    {DataType::Unsigned16, "UNSIGNED16"},
    {DataType::Unsigned32, "UNSIGNED32"},
    {DataType::Real32, "REAL32"},
    {DataType::VisibleString, "VISIBLE_STRING"},
    {DataType::OctetString, "OCTET_STRING"},
    {DataType::UnicodeString, "UNICODE_STRING"},
    {DataType::TimeOfDay, "TIME_OF_DAY"},
    {DataType::TimeDifference, "TIME_DIFFERENCE"},
    {DataType::Domain, "DOMAIN"},
    {DataType::Integer24, "INTEGER24"},
    {DataType::Real64, "REAL64"},
    {DataType::Integer40, "INTEGER40"},
    {DataType::Integer48, "INTEGER48"},
    {DataType::Integer56, "INTEGER56"},
    {DataType::Integer64, "INTEGER64"},
    {DataType::Unsigned24, "UNSIGNED24"},
    {DataType::Unsigned40, "UNSIGNED40"},
    {DataType::Unsigned48, "UNSIGNED48"},
    {DataType::Unsigned56, "UNSIGNED56"},
    {DataType::Unsigned64, "UNSIGNED64"},
};

// Least significant byte first: raw 0x1234 with size 2 appends 0x34, then 0x12.
void putLittleEndian(std::uint64_t raw, std::size_t size, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string outOfRange(std::string_view text, DataType type) {
  return quoted(text) + " is out of range for " + edsTypeName(type);
}

std::optional<std::string> encodeInteger(DataType type, std::string_view text, std::uint8_t nodeId,
                                         std::vector<std::uint8_t>& out) {
  const std::size_t size = sizeOf(type);
  // All ones in the type's width: size 1 gives 0xFF, size 3 gives 0xFFFFFF. Size 8 is set apart
  // because shifting a 64-bit value by 64 is undefined.
  const std::uint64_t max = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
  const auto n = parseEdsExpression(text, nodeId);
  if (!n) return quoted(text) + " is not a number";
  std::uint64_t raw = n->magnitude;
  // Negative values may reach maxPositive + 1 (128 for INTEGER8). Positive decimal values stop at
  // maxPositive. Hex and octal may use the full width as a bit pattern, so "0xFF" is accepted as
  // INTEGER8 -1 while "255" is out of range.
  if (isSigned(type)) {
    const std::uint64_t maxPositive = max >> 1;
    if (n->negative) {
      if (n->magnitude > maxPositive + 1) return outOfRange(text, type);
      // Negation wraps in 64 bits and the mask keeps the type's width: "-1" for INTEGER16 gives
      // 0xFFFF.
      raw = (0 - n->magnitude) & max;  // two's complement in the type's width
    } else if (n->magnitude > (n->decimal ? maxPositive : max)) {
      return outOfRange(text, type);
    }
  } else {
    // BOOLEAN takes only 0 and 1. "-0" passes for unsigned types because its magnitude is 0.
    const std::uint64_t limit = type == DataType::Boolean ? 1 : max;
    if ((n->negative && n->magnitude != 0) || n->magnitude > limit) return outOfRange(text, type);
  }
  putLittleEndian(raw, size, out);
  return std::nullopt;
}

// A REAL as a decimal number ("1.5", "-2e3", "100"), or as its IEEE 754 bit pattern in hex.
std::optional<std::string> encodeReal(DataType type, std::string_view text, std::vector<std::uint8_t>& out) {
  const std::size_t size = sizeOf(type);
  // The bit pattern is taken as written: "0x3F800000" stores the REAL32 bytes 00 00 80 3F.
  // parseEdsInteger removes the prefix itself.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    const auto bits = parseEdsInteger(text);
    if (!bits) return quoted(text) + " is not a number";
    if (size == 4 && bits->magnitude > 0xFFFFFFFF) return outOfRange(text, type);
    putLittleEndian(bits->magnitude, size, out);
    return std::nullopt;
  }
  double value = 0;
  // Accepts fixed and exponent forms. The whole text must be consumed, so trailing characters are
  // "not a number".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return outOfRange(text, type);
  if (ec != std::errc{} || end != text.data() + text.size()) return quoted(text) + " is not a number";
  if (size == 8) {
    putLittleEndian(std::bit_cast<std::uint64_t>(value), 8, out);
    return std::nullopt;
  }
  // A finite value beyond the float range is rejected instead of becoming infinity when narrowed.
  // Text that parses as infinity or NaN keeps that value.
  if (std::isfinite(value) && std::fabs(value) > double{std::numeric_limits<float>::max()})
    return outOfRange(text, type);
  putLittleEndian(std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4, out);
  return std::nullopt;
}

// -1 marks a character that is not a hex digit; decodeHex turns it into an error.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hex digits a byte, as OCTET_STRING and DOMAIN values are written; spaces between bytes are tolerated.
std::optional<std::string> decodeHex(std::string_view text, std::vector<std::uint8_t>& out) {
  // The 0x prefix is optional, and an empty text gives no bytes.
  const std::string_view digits = text.starts_with("0x") || text.starts_with("0X") ? text.substr(2) : text;
  int high = -1;
  for (const char c : digits) {
    // Spaces are skipped only between bytes, while no high digit is pending: "0A 1B" gives 0A 1B,
    // but "0 A" is an error.
    if (c == ' ' && high < 0) continue;
    const int d = hexDigit(c);
    if (d < 0) return quoted(text) + " is not hex bytes";
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | d));
      high = -1;
    }
  }
  if (high >= 0) return quoted(text) + " has an odd number of hex digits";
  return std::nullopt;
}

// Checks the UTF-8 strictly and emits UTF-16 code units, two bytes each, little-endian.
std::optional<std::string> encodeUtf16(std::string_view text, std::vector<std::uint8_t>& out) {
  const auto unit = [&out](std::uint32_t u) { putLittleEndian(u, 2, out); };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. A continuation byte or 0xF8 and above as lead gives 0 and is rejected.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || i + length > text.size()) return quoted(text) + " is not UTF-8";
    // The lead byte's payload: the mask 0x7F >> length is 0x1F for 2 bytes, 0x0F for 3 and 0x07
    // for 4.
    std::uint32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto cont = static_cast<std::uint8_t>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return quoted(text) + " is not UTF-8";
      cp = cp << 6 | (cont & 0x3Fu);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum for 2 bytes), values past
    // U+10FFFF and surrogate values.
    constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return quoted(text) + " is not UTF-8";
    if (cp < 0x10000) {
      unit(cp);
    } else {
      // A surrogate pair: U+1F600 leaves 0xF600 after subtracting 0x10000, giving 0xD83D from the
      // top 10 bits and 0xDE00 from the low 10.
      unit(0xD800 | (cp - 0x10000) >> 10);
      unit(0xDC00 | (cp & 0x3FF));
    }
    i += length;
  }
  return std::nullopt;
}

}  // namespace

// Only the sign is removed before the base prefix, so "-0x10" is negative 16. A leading 0 followed
// by more digits means octal: "010" is 8 and "08" fails, while a lone "0" is decimal. The digits
// must fill the rest of the text. An empty remainder ("0x", "-"), a second sign or a value over 64
// bits gives nullopt.
std::optional<EdsInteger> parseEdsInteger(std::string_view text) {
  EdsInteger n;
  if (text.starts_with('-')) {
    n.negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text.front() == '0') {
    base = 8;
    text.remove_prefix(1);
  }
  n.decimal = base == 10;
  const char* const end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, n.magnitude, base);
  if (text.empty() || ec != std::errc{} || stop != end) return std::nullopt;
  return n;
}

// Splits at the first '+' only, so "1+2+$NODEID" fails because neither side is "$NODEID" alone.
// "0x180+$NODEID" with nodeId 5 gives 0x185, still marked not decimal. A lone "$NODEID" counts as
// decimal.
std::optional<EdsInteger> parseEdsExpression(std::string_view text, std::uint8_t nodeId) {
  const auto isNodeId = [](std::string_view term) { return equalsLower(term, "$nodeid"); };
  const std::size_t plus = text.find('+');
  if (plus == std::string_view::npos) {
    const std::string_view term = trimSpace(text);
    if (isNodeId(term)) return EdsInteger{nodeId, false, true};
    return parseEdsInteger(term);
  }
  const std::string_view left = trimSpace(text.substr(0, plus));
  const std::string_view right = trimSpace(text.substr(plus + 1));
  if (isNodeId(left) == isNodeId(right)) return std::nullopt;  // exactly one term is the node ID
  auto n = parseEdsInteger(isNodeId(left) ? right : left);
  // A negative term is refused, and so is a sum that would wrap past 64 bits.
  if (!n || n->negative || n->magnitude > ~std::uint64_t{0} - nodeId) return std::nullopt;
  n->magnitude += nodeId;
  return n;
}

std::string edsTypeName(DataType type) {
  for (const auto& [t, name] : kTypeNames)
    if (t == type) return std::string(name);
  char hex[8];
  // An unlisted type is named by its numeric value in lower-case hex; 8 characters hold any 32-bit
  // value.
  const char* const end = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned>(type), 16).ptr;
  return "DataType 0x" + std::string(hex, static_cast<std::size_t>(end - hex));
}

std::optional<std::string> encodeEdsValue(DataType type, std::string_view text, std::uint8_t nodeId,
                                          std::vector<std::uint8_t>& out) {
  // Cleared first, so `out` holds only this value even when an encoder fails part way.
  out.clear();
  text = trimSpace(text);
  switch (type) {
    // The trimmed text is copied byte for byte, without checks.
    case DataType::VisibleString: out.assign(text.begin(), text.end()); return std::nullopt;
    case DataType::UnicodeString: return encodeUtf16(text, out);
    case DataType::OctetString:
    case DataType::Domain: return decodeHex(text, out);
    default: break;
  }
  // Checked only after the string types, which are handled whatever isKnown says.
  if (!isKnown(type)) return "unknown " + edsTypeName(type);
  if (text.empty()) {
    // An empty value is zero in the type's size: two zero bytes for UNSIGNED16.
    out.assign(sizeOf(type), 0);
    return std::nullopt;
  }
  if (type == DataType::Real32 || type == DataType::Real64) return encodeReal(type, text, out);
  return encodeInteger(type, text, nodeId, out);
}

}  // namespace ostrel::canopen
