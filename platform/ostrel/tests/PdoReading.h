#pragma once
// One Ostrel_PdoRead, its outputs gathered as values for a test to compare.

#include <cstdint>
#include <vector>

#include "ostrel/Ostrel.h"

namespace ostrel::library::test {

struct PdoReading {
  std::uint16_t result = 0;
  std::uint8_t ready = 0xEE;       // no value the library writes: shows when it wrote none
  std::vector<std::uint8_t> data;  // the length it gave, when the read succeeded
};

inline PdoReading readPdo(std::uint8_t slot, std::uint16_t cobId, std::uint8_t mode) {
  PdoReading reading;
  std::uint8_t length = 0, data[OSTREL_PDO_MAX]{};
  reading.result = Ostrel_PdoRead(slot, cobId, &reading.ready, &length, data, mode);
  if (reading.result == OSTREL_OK) reading.data.assign(data, data + length);
  return reading;
}

}  // namespace ostrel::library::test
