#pragma once
// Numbers as CANopen carries them (object values, abort codes): little-endian bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel::canopen {

// The unsigned number in the first (at most 8) bytes.
constexpr std::uint64_t fromLittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return value;
}

constexpr std::array<std::uint8_t, 4> littleEndian32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace ostrel::canopen
