#pragma once
// For tests that watch PDOs through the library on slot 0: whether the master holds data for the
// COB-ID that arrived since it was last asked (each call takes the news).

#include <cstdint>

#include "ostrel/Ostrel.h"

namespace ostrel::console::testing {

inline bool newPdoData(std::uint16_t cobId) {
  std::uint8_t ready = 0;
  std::uint8_t length = 0;
  std::uint8_t data[OSTREL_PDO_MAX] = {};
  return Ostrel_PdoRead(0, cobId, &ready, &length, data, 1) == OSTREL_OK && ready != 0;
}

}  // namespace ostrel::console::testing
