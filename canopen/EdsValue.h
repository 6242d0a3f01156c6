#pragma once
// Values as EDS/DCF files write them, turned into the bytes the object dictionary stores.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canopen/ObjectDictionary.h"

namespace ostrel::canopen {

// An integer as written: decimal, 0x hex or leading-0 octal, with an optional '-'.
struct EdsInteger {
  std::uint64_t magnitude = 0;
  bool negative = false;
  bool decimal = true;  // hex and octal are bit patterns: 0xFF is -1 for an INTEGER8
};
std::optional<EdsInteger> parseEdsInteger(std::string_view text);

// parseEdsInteger, also accepting "$NODEID+n" and "n+$NODEID" (any case, any spacing), resolved with nodeId.
std::optional<EdsInteger> parseEdsExpression(std::string_view text, std::uint8_t nodeId);

// The name a data type has in EDS files, e.g. "UNSIGNED8", for messages.
std::string edsTypeName(DataType type);

// Encodes `text` as a value of `type`: numbers little-endian in their type's size (integers range-checked, REAL
// types from a decimal number or a 0x bit pattern), VISIBLE_STRING as its text, UNICODE_STRING as the text in
// UTF-16LE, OCTET_STRING and DOMAIN from two hex digits a byte. An empty text is zero, or an empty string.
// Returns why the text does not fit the type.
std::optional<std::string> encodeEdsValue(DataType type, std::string_view text, std::uint8_t nodeId,
                                          std::vector<std::uint8_t>& out);

}  // namespace ostrel::canopen
