/*
 * Builds range-checked frames and converts them to and from candump notation; parse() reads the
 * hex identifier and payload, leaving the final range checks to make() and makeRemote().
 */
#include "can/Frame.h"

#include <algorithm>
#include <charconv>

namespace ostrel::can {

std::optional<Frame> Frame::make(std::uint32_t id, std::span<const std::uint8_t> bytes) {
  if (id > kMaxId || bytes.size() > kMaxDataLength) return std::nullopt;
  Frame f;
  f.header_ = header(id, static_cast<std::uint8_t>(bytes.size()), false);
  std::copy(bytes.begin(), bytes.end(), f.bytes_.begin());
  return f;
}

std::optional<Frame> Frame::makeRemote(std::uint32_t id, std::uint8_t dlc) {
  if (id > kMaxId || dlc > kMaxDataLength) return std::nullopt;
  Frame f;
  f.header_ = header(id, dlc, true);
  return f;
}

std::string Frame::toString() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::uint16_t id = this->id();
  // The identifier is always three hex digits, so 0x81 is written "081"; an 11-bit value fits,
  // since its top digit is at most 7.
  std::string s{kHex[(id >> 8) & 0xF], kHex[(id >> 4) & 0xF], kHex[id & 0xF], '#'};
  if (remote()) {
    s += 'R';
    // A remote frame's length code is shown only when nonzero: "701#R" for 0, "701#R2" for 2.
    if (size() != 0) s += kHex[size()];
    return s;
  }
  for (std::size_t i = 0; i < size(); ++i) {
    s += kHex[bytes_[i] >> 4];
    s += kHex[bytes_[i] & 0xF];
  }
  return s;
}

std::optional<Frame> Frame::parse(std::string_view text) {
  const auto hash = text.find('#');
  // At most three identifier digits, so values up to 0xFFF pass from_chars; make() refuses those
  // above 0x7FF.
  if (hash == std::string_view::npos || hash == 0 || hash > 3) return std::nullopt;
  std::uint32_t id = 0;
  const auto idText = text.substr(0, hash);
  const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id, 16);
  if (ec != std::errc{} || end != idText.data() + idText.size()) return std::nullopt;
  auto payload = text.substr(hash + 1);
  if (!payload.empty() && (payload[0] == 'R' || payload[0] == 'r')) {
    if (payload.size() == 1) return makeRemote(id);
    if (payload.size() != 2 || payload[1] < '0' || payload[1] > '8') return std::nullopt;
    return makeRemote(id, static_cast<std::uint8_t>(payload[1] - '0'));
  }
  // An odd count of hex digits, or more than 16 of them, is refused; an empty payload gives a data
  // frame of length 0.
  if (payload.size() % 2 != 0 || payload.size() > 2 * kMaxDataLength) return std::nullopt;
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < payload.size() / 2; ++i) {
    const auto pair = payload.substr(2 * i, 2);
    const auto [e, err] = std::from_chars(pair.data(), pair.data() + 2, bytes[i], 16);
    if (err != std::errc{} || e != pair.data() + 2) return std::nullopt;
  }
  return make(id, std::span(bytes.data(), payload.size() / 2));
}

}  // namespace ostrel::can
