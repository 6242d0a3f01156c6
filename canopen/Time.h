#pragma once
// Protocol time: microseconds since the executor's epoch. The engine never reads a clock;
// every entry point is handed "now" by its executor (a real clock, or virtual time in tests).

#include <chrono>

namespace ostrel::canopen {

using Micros = std::chrono::microseconds;
inline constexpr Micros kNever = Micros::max();

constexpr Micros fromMillis(std::uint32_t ms) { return Micros{std::int64_t{ms} * 1000}; }

}  // namespace ostrel::canopen
