#pragma once
// A classic CAN 2.0A frame: 11-bit identifier, RTR flag, 0 to 8 data bytes.
// Frames from outside (transports, files, callers) are built with make()/makeRemote(),
// which refuse anything else; a Frame object is valid by construction.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ostrel::can {

inline constexpr std::uint16_t kMaxId = 0x7FF;
inline constexpr std::size_t kMaxDataLength = 8;

class Frame {
 public:
  constexpr Frame() = default;

  // Data frame; nullopt for an identifier above 0x7FF or more than 8 bytes.
  static std::optional<Frame> make(std::uint32_t id, std::span<const std::uint8_t> bytes);
  // Remote request with a data length code of 0 to 8.
  static std::optional<Frame> makeRemote(std::uint32_t id, std::uint8_t dlc = 0);

  // For protocol code whose identifier and length are bounded by construction (a COB-ID taken
  // from a validated table, a fixed 8-byte SDO frame). Out-of-range values are masked, so even
  // a bug cannot produce an invalid frame or touch memory outside the payload.
  static constexpr Frame fromParts(std::uint16_t id, const std::array<std::uint8_t, 8>& bytes, std::uint8_t length = 8,
                                   bool remote = false) noexcept {
    Frame f;
    const std::uint8_t n = length > 8 ? std::uint8_t{8} : length;
    f.header_ = header(id, n, remote);
    if (!remote && n == 8) {
      f.bytes_ = bytes;  // one 8-byte copy: a byte loop here costs every SDO frame a store stall
    } else if (!remote) {
      for (std::size_t i = 0; i < n; ++i) f.bytes_[i] = bytes[i];
    }
    return f;
  }

  constexpr std::uint16_t id() const noexcept { return static_cast<std::uint16_t>(header_ & kMaxId); }
  constexpr bool remote() const noexcept { return (header_ & kRemoteBit) != 0; }
  // Data length code: the payload size of a data frame, the requested size of a remote frame.
  constexpr std::uint8_t size() const noexcept { return static_cast<std::uint8_t>((header_ >> kLengthShift) & 0xF); }
  constexpr std::span<const std::uint8_t> data() const noexcept { return {bytes_.data(), remote() ? 0u : size()}; }
  // All eight payload bytes, zero beyond size(): lets parsers read fixed offsets safely.
  constexpr const std::array<std::uint8_t, 8>& padded() const noexcept { return bytes_; }
  constexpr std::uint8_t operator[](std::size_t i) const noexcept { return i < 8 ? bytes_[i] : 0; }

  friend constexpr bool operator==(const Frame&, const Frame&) = default;

  // candump notation: "181#0102", "701#R", "701#R2".
  std::string toString() const;
  static std::optional<Frame> parse(std::string_view text);

 private:
  static constexpr unsigned kLengthShift = 16;
  static constexpr std::uint32_t kRemoteBit = 1u << 24;
  // Identifier, length and RTR flag in one word, written with one store: a frame copied right
  // after it is built would otherwise stall reading back narrow stores.
  static constexpr std::uint32_t header(std::uint32_t id, std::uint8_t length, bool remote) {
    return (id & kMaxId) | (std::uint32_t{length} << kLengthShift) | (remote ? kRemoteBit : 0u);
  }

  std::array<std::uint8_t, 8> bytes_{};
  std::uint32_t header_ = 0;
};

}  // namespace ostrel::can
