// Frames are valid by construction: the boundary refuses what classic CAN cannot carry.
#include <gtest/gtest.h>

#include <array>

#include "can/Frame.h"

namespace ostrel::can {
namespace {

// The first eight of a nine-byte array make the largest valid payload. 0x7FF is the highest 11-bit
// identifier and 0x800 the first refused; nine bytes or a DLC of 9 are refused for data and remote
// frames alike.
TEST(FrameTest, BoundaryRefusesWhatClassicCanCannotCarry) {
  const std::array<std::uint8_t, 9> nine{};
  EXPECT_TRUE(Frame::make(0x7FF, std::span(nine.data(), 8)));
  EXPECT_FALSE(Frame::make(0x800, std::span(nine.data(), 8)));
  EXPECT_FALSE(Frame::make(0x123, nine));
  EXPECT_TRUE(Frame::makeRemote(0x7FF, 8));
  EXPECT_FALSE(Frame::makeRemote(0x800));
  EXPECT_FALSE(Frame::makeRemote(0x123, 9));
}

// fromParts keeps the low 11 bits of the id (0xFFFF gives 0x7FF) and zeroes bytes past the length.
// A length of 20 becomes 8, and a remote frame keeps no data.
TEST(FrameTest, FromPartsMasksAndKeepsNoBytesBeyondTheLength) {
  const Frame f = Frame::fromParts(0xFFFF, {1, 2, 3, 4, 5, 6, 7, 8}, 3);
  EXPECT_EQ(f.id(), 0x7FF);
  EXPECT_EQ(f.padded(), (std::array<std::uint8_t, 8>{1, 2, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f, *Frame::make(0x7FF, std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(Frame::fromParts(0x100, {}, 20).size(), 8);
  EXPECT_TRUE(Frame::fromParts(0x701, {9, 9}, 1, true).data().empty());
}

TEST(FrameTest, CandumpNotationRoundTrips) {
  for (const char* text : {"000#0105", "181#", "605#4008100000000000", "701#R", "701#R1", "7FF#FF"}) {
    const auto f = Frame::parse(text);
    ASSERT_TRUE(f) << text;
    EXPECT_EQ(f->toString(), text);
  }
  // Lowercase hex is read and written back in uppercase, so it does not round-trip.
  EXPECT_EQ(Frame::parse("181#0a0B")->toString(), "181#0A0B");
  // Refused: an odd hex digit, nine data bytes, DLC 9, non-hex data, and ids of four or five
  // digits even when the value fits.
  for (const char* bad :
       {"", "#01", "800#", "1G1#00", "181#0", "181#010203040506070809", "181#R9", "181#zz", "0181#00", "12345#00"})
    EXPECT_FALSE(Frame::parse(bad)) << bad;
}

}  // namespace
}  // namespace ostrel::can
