#pragma once
// The CRC of CiA 301 SDO block transfers: CRC-16-CCITT, polynomial 0x1021, initial value 0, no
// reflection and no final XOR ("123456789" gives 0x31C3).

#include <cstdint>
#include <span>

namespace ostrel::canopen {

// CRC of `data` continued from `crc` (0 to start), so data may be fed in pieces.
std::uint16_t sdoCrc(std::span<const std::uint8_t> data, std::uint16_t crc = 0);

}  // namespace ostrel::canopen
