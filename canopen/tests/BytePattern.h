#pragma once
// Payloads for transfer tests whose every byte tells its place (1, 2, 3, …, wrapping after 255),
// so a byte lost, doubled or moved on the way shows in the comparison.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel::test {

inline std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  return bytes;
}

}  // namespace ostrel::test
