#pragma once
// The fuzz input read front to back as a script: bytes past its end read as zero, so every
// prefix of an input is a valid script too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel::fuzz {

class FuzzInput {
 public:
  explicit FuzzInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  std::uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  // Little-endian, as the CAN payloads the scripts carry.
  std::uint16_t u16() {
    const std::uint8_t low = byte();
    return static_cast<std::uint16_t>(low | byte() << 8);
  }
  std::uint32_t u32() {
    const std::uint16_t low = u16();
    return low | std::uint32_t{u16()} << 16;
  }
  std::span<const std::uint8_t> take(std::size_t n) {
    n = std::min(n, bytes_.size() - std::min(at_, bytes_.size()));
    const auto s = bytes_.subspan(at_, n);
    at_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace ostrel::fuzz
