#pragma once
// CANopen numbers are little-endian on the wire: abort codes, object values.

#include <array>
#include <cstdint>
#include <span>

namespace ostrel::library {

constexpr std::array<std::uint8_t, 4> littleEndian32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The first four bytes (fewer when shorter) as an unsigned number.
constexpr std::uint32_t fromLittleEndian32(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
  return value;
}

}  // namespace ostrel::library
