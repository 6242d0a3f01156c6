#pragma once
// The wire model of classic CAN: how many bits a base frame occupies and for how long.
// Used by the simulated bus to make 10 kbit/s behave like 10 kbit/s, and by benchmarks that
// relate payload to bus time.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "can/Frame.h"

namespace ostrel::can {

// Time on the wire. Nanoseconds keep every console bit rate exact (1.25 µs a bit at 800 kbit/s).
using WireDuration = std::chrono::nanoseconds;

// The console's bit rates, index 0 (10 kbit/s) to 7 (1000 kbit/s).
inline constexpr std::array<std::uint32_t, 8> kConsoleBitrates_bps{10'000,  20'000,  50'000,  125'000,
                                                                   250'000, 500'000, 800'000, 1'000'000};
std::optional<std::uint32_t> consoleBitrate_bps(std::size_t index);

// The CAN CRC-15 (generator 0x4599, register starting at 0), fed one bit at a time in
// transmission order.
class Crc15 {
 public:
  static constexpr std::uint16_t kGenerator = 0x4599;

  constexpr void add(bool bit) {
    const bool feedback = (((register_ >> 14) & 1U) != 0) != bit;
    register_ = static_cast<std::uint16_t>((register_ << 1) & 0x7FFF);
    if (feedback) register_ ^= kGenerator;
  }
  constexpr std::uint16_t value() const { return register_; }

 private:
  std::uint16_t register_ = 0;
};

// The CRC field of a base frame: the CRC over SOF, arbitration, control and data fields.
std::uint16_t frameCrc(const Frame& frame);

// Every bit time the frame takes: SOF to CRC with its stuff bits, then CRC delimiter, ACK slot,
// ACK delimiter, 7 bits of end of frame and 3 bits of intermission before the next frame.
// Between 47 + 8·n and 47 + 8·n + (33 + 8·n) / 4 bits for n data bytes (135 at most).
std::uint32_t frameBits(const Frame& frame);

// frameBits at the given rate (> 0), rounded up to whole nanoseconds: exact at the console's rates.
WireDuration frameTime(const Frame& frame, std::uint32_t bitrate_bps);

}  // namespace ostrel::can
