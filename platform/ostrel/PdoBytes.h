#pragma once
// The length of a PDO from its mapping: what an RTR for it asks for.

#include <cstdint>
#include <optional>

namespace ostrel::library {

// Whole bytes, a partly used last byte included; nullopt beyond the 64 bits a frame carries.
constexpr std::optional<std::uint8_t> pdoBytes(std::uint32_t mappedBits) {
  if (mappedBits > 64) return std::nullopt;
  return static_cast<std::uint8_t>((mappedBits + 7) / 8);
}

}  // namespace ostrel::library
