#pragma once
// The deterministic signals of the simulation, each a function of a step count: every run (and
// every test) sees the same values at the same virtual time.

#include <cstdint>

namespace ostrel::sim {

// One lit channel of `channels` (1..64), moving up by one per step and starting over after the
// last: channel 1 (bit 0) at step 0. No channels: 0.
constexpr std::uint64_t walkingBit(std::uint64_t step, unsigned channels) {
  return channels == 0 ? 0 : std::uint64_t{1} << (step % channels);
}

// A rising sawtooth for 16-bit signed channels, never negative: 0x0100 more per step, back to the
// bottom after 0x7F00. Channel index i (0-based) runs 0x0800 * i ahead, so channels differ.
constexpr std::int16_t sawtooth(std::uint64_t step, unsigned index) {
  return static_cast<std::int16_t>((step * 0x0100 + std::uint64_t{index} * 0x0800) % 0x8000);
}

}  // namespace ostrel::sim
