#pragma once
// Numbers as CANopen carries them: little-endian bytes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel::sim {

// The unsigned number in the first (at most 8) bytes.
constexpr std::uint64_t littleEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) v |= std::uint64_t{bytes[i]} << (8 * i);
  return v;
}

}  // namespace ostrel::sim
