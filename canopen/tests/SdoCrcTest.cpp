// The block transfer CRC against a bit-by-bit reference of CRC-16-CCITT (poly 0x1021, init 0).
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "canopen/SdoCrc.h"

namespace ostrel::canopen {
namespace {

std::uint16_t bitwiseCrc(std::span<const std::uint8_t> data) {
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : data) {
    // Moves the byte into the top 8 bits. Each of the 8 shifts then pushes out the top bit and,
    // when that bit was 1, XORs in the polynomial, most significant bit first.
    crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

TEST(SdoCrc, KnownValues) {
  constexpr std::string_view check = "123456789";
  EXPECT_EQ(sdoCrc({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0x31C3);
  // With an initial value of 0, empty input leaves 0.
  EXPECT_EQ(sdoCrc({}), 0x0000);
  const std::vector<std::uint8_t> oneToTen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(sdoCrc(oneToTen), 0xCD4B);
}

TEST(SdoCrc, EveryLengthAndSplitMatchesTheBitwiseReference) {
  std::vector<std::uint8_t> data(300);
  std::uint32_t x = 12345;
  // Deterministic pseudo-random bytes: x wraps modulo 2^32, and bits 16–23 become each byte.
  for (auto& b : data) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::span<const std::uint8_t> part(data.data(), length);
    EXPECT_EQ(sdoCrc(part), bitwiseCrc(part)) << "length " << length;
  }
  const std::uint16_t whole = bitwiseCrc(data);
  EXPECT_EQ(sdoCrc(data), whole);
  for (const std::size_t split : {1u, 7u, 8u, 9u, 150u, 299u}) {
    const std::span<const std::uint8_t> all(data);
    // The second argument carries a CRC forward. The tail's CRC, started from the head's CRC, must
    // equal the whole buffer's CRC for splits around 8 and near both ends.
    EXPECT_EQ(sdoCrc(all.subspan(split), sdoCrc(all.first(split))), whole) << "split at " << split;
  }
}

}  // namespace
}  // namespace ostrel::canopen
