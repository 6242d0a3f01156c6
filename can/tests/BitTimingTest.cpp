#include "can/BitTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::can {
namespace {

Frame parsed(std::string_view candump) { return Frame::parse(candump).value(); }

TEST(Crc15, MatchesTheCatalogueCheckValue) {
  // CRC-15/CAN over the ASCII bytes "123456789", most significant bit first: 0x059E.
  Crc15 crc;
  for (const char c : std::string_view{"123456789"})
    for (int bit = 7; bit >= 0; --bit) crc.add(((static_cast<unsigned>(c) >> bit) & 1U) != 0);
  EXPECT_EQ(crc.value(), 0x059E);

  // A message followed by its own CRC leaves the register at zero: what a receiver checks.
  const std::uint16_t check = crc.value();
  for (int bit = 14; bit >= 0; --bit) crc.add(((check >> bit) & 1U) != 0);
  EXPECT_EQ(crc.value(), 0);
}

struct KnownFrame {
  const char* candump;
  std::uint16_t crc;
  std::uint32_t bits;
  const char* why;
};

// Worked out by hand from the layout SOF | id(11) | RTR | IDE | r0 | DLC(4) | data | CRC(15),
// stuffing SOF..CRC, plus 13 trailer bits (CRC delimiter, ACK slot and delimiter, 7 EOF, 3 IFS).
constexpr KnownFrame kKnownFrames[] = {
    {"000#", 0x0000, 53,
     "34 zero bits (an all-zero message has CRC 0): a stuff bit after every fifth, 6 in all; "
     "34 + 6 + 13"},
    {"555#5555555555555555", 0x1B04, 112,
     "alternating identifier and data never run to five; CRC 001101100000100 holds five 0s: "
     "98 + 1 + 13"},
    {"555#R8", 0x608E, 48,
     "a remote request carries no data for its DLC of 8; RTR=1 and CRC 110000010001110 has "
     "five 0s: 34 + 1 + 13"},
    {"07A#", 0x3943, 50,
     "SOF+0000 -> stuff 1; that stuff bit and the identifier's 1111 make five 1s -> stuff 0; "
     "identifier bit 0 + RTR, IDE, r0 + DLC's first 0 -> stuff 1; CRC 011100101000011 none: "
     "34 + 3 + 13"},
    {"7FF#FFFFFFFFFFFFFFFF", 0x4C89, 126,
     "eleven 1s of identifier -> 2; 64 data 1s -> 12 with four left over, which CRC "
     "100110010001001's first 1 completes -> 1: 98 + 15 + 13"},
};

TEST(FrameBits, KnownFramesCountEveryStuffBit) {
  for (const KnownFrame& k : kKnownFrames) {
    SCOPED_TRACE(std::string{k.candump} + ": " + k.why);
    const Frame frame = parsed(k.candump);
    EXPECT_EQ(frameCrc(frame), k.crc);
    EXPECT_EQ(frameBits(frame), k.bits);
  }
}

TEST(FrameBits, StayWithinTheStuffingBoundsForAnyFrame) {
  // Without stuffing a frame of n data bytes takes 47 + 8n bits; at most one stuff bit per
  // four bits after the first of the 34 + 8n stuffed ones: 135 bits for 8 bytes.
  std::uint32_t seed = 0x2545F491;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  std::uint32_t longest = 0;
  for (int i = 0; i < 20000; ++i) {
    std::array<std::uint8_t, 8> data{};
    // Mostly runs of one level: those are what need stuffing.
    for (auto& byte : data) byte = static_cast<std::uint8_t>(next() % 3 == 0 ? next() : 0xFF * (next() & 1U));
    const auto length = static_cast<std::uint8_t>(next() % 9);
    const bool remote = next() % 8 == 0;
    const Frame frame = Frame::fromParts(static_cast<std::uint16_t>(next()), data, length, remote);
    const std::uint32_t n = remote ? 0 : length;
    const std::uint32_t bits = frameBits(frame);
    ASSERT_GE(bits, 47 + 8 * n) << frame.toString();
    ASSERT_LE(bits, 47 + 8 * n + (33 + 8 * n) / 4) << frame.toString();
    if (n == 8) longest = std::max(longest, bits);
  }
  EXPECT_LE(longest, 135U);
  EXPECT_GE(longest, 126U);  // the sweep did reach heavily stuffed frames
}

TEST(FrameTime, IsTheBitCountAtTheBitRate) {
  struct Case {
    std::uint32_t bitrate_bps;
    std::int64_t nanos;
  };
  // "000#" is 53 bits (above). 300 kbit/s is no console rate: 176666.67 ns rounds up.
  constexpr Case kCases[] = {{10'000, 5'300'000}, {20'000, 2'650'000}, {50'000, 1'060'000},
                             {125'000, 424'000},  {250'000, 212'000},  {500'000, 106'000},
                             {800'000, 66'250},   {1'000'000, 53'000}, {300'000, 176'667}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bitrate_bps);
    EXPECT_EQ(frameTime(parsed("000#"), c.bitrate_bps).count(), c.nanos);
  }
}

TEST(ConsoleBitrates, IndexZeroToSeven) {
  EXPECT_EQ(consoleBitrate_bps(0), 10'000U);
  EXPECT_EQ(consoleBitrate_bps(3), 125'000U);
  EXPECT_EQ(consoleBitrate_bps(6), 800'000U);
  EXPECT_EQ(consoleBitrate_bps(7), 1'000'000U);
  EXPECT_EQ(consoleBitrate_bps(8), std::nullopt);
}

}  // namespace
}  // namespace ostrel::can
