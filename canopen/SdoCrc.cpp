#include "canopen/SdoCrc.h"

#include <array>
#include <cstddef>

namespace ostrel::canopen {
namespace {

// Slicing by eight: kTables[k][b] is the CRC of byte b followed by k zero bytes, so eight bytes
// fold into the register with eight independent lookups instead of a chain of eight.
using Table = std::array<std::uint16_t, 256>;

constexpr std::array<Table, 8> makeTables() {
  std::array<Table, 8> t{};
  for (unsigned b = 0; b < 256; ++b) {
    auto crc = static_cast<std::uint16_t>(b << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    t[0][b] = crc;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint16_t prev = t[k - 1][b];
      t[k][b] = static_cast<std::uint16_t>((prev << 8) ^ t[0][prev >> 8]);
    }
  return t;
}

constexpr std::array<Table, 8> kTables = makeTables();

}  // namespace

std::uint16_t sdoCrc(std::span<const std::uint8_t> data, std::uint16_t crc) {
  const std::uint8_t* p = data.data();
  std::size_t n = data.size();
  for (; n >= 8; n -= 8, p += 8) {
    crc = static_cast<std::uint16_t>(kTables[7][p[0] ^ (crc >> 8)] ^ kTables[6][p[1] ^ (crc & 0xFF)] ^
                                     kTables[5][p[2]] ^ kTables[4][p[3]] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^
                                     kTables[1][p[6]] ^ kTables[0][p[7]]);
  }
  for (; n > 0; --n, ++p) crc = static_cast<std::uint16_t>((crc << 8) ^ kTables[0][(crc >> 8) ^ *p]);
  return crc;
}

}  // namespace ostrel::canopen
