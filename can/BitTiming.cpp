#include "can/BitTiming.h"

namespace ostrel::can {

namespace {

// The bits from SOF to the end of the CRC field, before stuffing: at most 19 + 64 + 15.
class FrameBitString {
 public:
  void append(std::uint32_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bits_[size_++] = ((value >> i) & 1U) != 0;
  }
  const bool* begin() const { return bits_.data(); }
  const bool* end() const { return bits_.data() + size_; }
  std::size_t size() const { return size_; }

 private:
  std::array<bool, 98> bits_{};
  std::size_t size_ = 0;
};

// Base frame up to the CRC, most significant bit first:
//   SOF(0) | identifier(11) | RTR(1 = remote) | IDE(0) | r0(0) | DLC(4) | data(8 per byte)
FrameBitString bitsBeforeCrc(const Frame& frame) {
  FrameBitString bits;
  bits.append(0, 1);
  bits.append(frame.id(), 11);
  bits.append(frame.remote() ? 1U : 0U, 1);
  bits.append(0, 2);
  bits.append(frame.size(), 4);
  for (const std::uint8_t byte : frame.data()) bits.append(byte, 8);
  return bits;
}

std::uint16_t crcOf(const FrameBitString& bits) {
  Crc15 crc;
  for (const bool bit : bits) crc.add(bit);
  return crc.value();
}

// After five equal bits the transmitter inserts one of the opposite level; that stuff bit
// starts the next run, so "00000 1111" needs a second stuff bit after the fourth 1.
std::uint32_t stuffBits(const FrameBitString& bits) {
  std::uint32_t stuffed = 0;
  bool level = false;
  unsigned run = 0;
  for (const bool bit : bits) {
    if (run != 0 && bit == level) {
      ++run;
    } else {
      level = bit;
      run = 1;
    }
    if (run == 5) {
      ++stuffed;
      level = !bit;
      run = 1;
    }
  }
  return stuffed;
}

// CRC delimiter, ACK slot, ACK delimiter, end of frame and intermission: never stuffed.
constexpr std::uint32_t kTrailerBits = 1 + 1 + 1 + 7 + 3;

}  // namespace

std::optional<std::uint32_t> consoleBitrate_bps(std::size_t index) {
  if (index >= kConsoleBitrates_bps.size()) return std::nullopt;
  return kConsoleBitrates_bps[index];
}

std::uint16_t frameCrc(const Frame& frame) { return crcOf(bitsBeforeCrc(frame)); }

std::uint32_t frameBits(const Frame& frame) {
  FrameBitString bits = bitsBeforeCrc(frame);
  bits.append(crcOf(bits), 15);
  return static_cast<std::uint32_t>(bits.size()) + stuffBits(bits) + kTrailerBits;
}

WireDuration frameTime(const Frame& frame, std::uint32_t bitrate_bps) {
  constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
  const std::uint64_t bitNanos = std::uint64_t{frameBits(frame)} * kNanosPerSecond;
  return WireDuration{static_cast<WireDuration::rep>((bitNanos + bitrate_bps - 1) / bitrate_bps)};
}

}  // namespace ostrel::can
