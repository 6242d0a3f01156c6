#pragma once
// The module's slots: 0 to kSlotCount - 1, each a bus of its own.

#include <cstdint>

namespace ostrel::library {

inline constexpr std::uint8_t kSlotCount = 8;

}  // namespace ostrel::library
