#include "can/PcapngReader.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "can/PcapngWriter.h"

namespace ostrel::can {

namespace {

constexpr std::uint16_t kIfTsresol = 9;
constexpr std::uint32_t kEffFlag = 0x80000000;
constexpr std::uint32_t kErrFlag = 0x20000000;
constexpr std::size_t kSocketCanHeader = 8;
constexpr std::uint8_t kFdfFlag = 0x04;  // SocketCAN's CANFD_FDF
constexpr std::uint32_t kCanFdMtu = 72;  // sizeof(struct canfd_frame)

struct Interface {
  std::uint64_t ticksPerSecond = 1'000'000;  // if_tsresol; microseconds unless it says otherwise
};

class Reader {
 public:
  Reader(std::string_view bytes, const std::string& name) : bytes_(bytes), name_(name) {}

  TraceReading read() {
    TraceReading reading;
    for (std::size_t offset = 0; offset < bytes_.size() && reading.ok();) {
      const std::optional<std::size_t> length = blockAt(offset, reading.error);
      if (!length) break;
      readBlock(offset, *length, reading);
      offset += *length;
    }
    if (!reading.ok()) reading.frames.clear();
    return reading;
  }

 private:
  std::uint16_t u16(std::size_t at) const {
    const auto b0 = static_cast<std::uint8_t>(bytes_[at]), b1 = static_cast<std::uint8_t>(bytes_[at + 1]);
    return static_cast<std::uint16_t>(bigEndian_ ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  std::uint32_t u32(std::size_t at) const {
    const std::uint32_t first = u16(at), second = u16(at + 2);
    return bigEndian_ ? (first << 16) | second : (second << 16) | first;
  }
  std::uint32_t networkOrder32(std::size_t at) const {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes_[at + i]);
    return v;
  }

  std::string where(std::size_t offset) const { return name_ + ": at byte " + std::to_string(offset) + ": "; }

  // The length of the block at offset, after checking that the whole block is there; a section
  // header sets the byte order first.
  std::optional<std::size_t> blockAt(std::size_t offset, std::string& error) {
    if (bytes_.size() - offset < 12) {
      error = where(offset) + "truncated: a block needs 12 bytes at least";
      return std::nullopt;
    }
    const bool section = bytes_.substr(offset, 4) == kPcapngMagic;
    if (offset == 0 && !section) {
      error = name_ + ": not a pcapng file (it does not begin with a section header block)";
      return std::nullopt;
    }
    if (section) {
      const std::string_view magic = bytes_.substr(offset + 8, 4);
      if (magic == std::string_view("\x4D\x3C\x2B\x1A", 4)) {
        bigEndian_ = false;
      } else if (magic == std::string_view("\x1A\x2B\x3C\x4D", 4)) {
        bigEndian_ = true;
      } else {
        error = where(offset) + "a section header without the byte-order magic";
        return std::nullopt;
      }
    }
    const std::uint32_t length = u32(offset + 4);
    if (length < 12 || length % 4 != 0) {
      error = where(offset) + "a block length of " + std::to_string(length) + " bytes";
      return std::nullopt;
    }
    if (length > bytes_.size() - offset) {
      error = where(offset) + "truncated: the block of " + std::to_string(length) + " bytes runs past the end";
      return std::nullopt;
    }
    if (u32(offset + length - 4) != length) {
      error = where(offset) + "the block's two lengths differ";
      return std::nullopt;
    }
    return length;
  }

  void readBlock(std::size_t offset, std::size_t length, TraceReading& reading) {
    const std::uint32_t type = u32(offset);
    const std::string_view body = bytes_.substr(offset + 8, length - 12);
    if (type == kPcapngSectionHeader) {
      if (body.size() < 16 || u16(offset + 12) != 1) {
        reading.error = where(offset) + "a section header of another version than 1";
        return;
      }
      interfaces_.clear();
    } else if (type == kPcapngInterfaceDescription) {
      readInterface(offset, body, reading);
    } else if (type == kPcapngEnhancedPacket) {
      readPacket(offset, body, reading);
    }
  }

  void readInterface(std::size_t offset, std::string_view body, TraceReading& reading) {
    if (body.size() < 8) {
      reading.error = where(offset) + "an interface description of " + std::to_string(body.size()) + " bytes";
      return;
    }
    const std::uint16_t linkType = u16(offset + 8);
    if (linkType != kLinkTypeSocketCan) {
      reading.error = where(offset) + "link type " + std::to_string(linkType) +
                      ": only SocketCAN captures (LINKTYPE_CAN_SOCKETCAN, 227) are CAN frames here";
      return;
    }
    Interface interface;
    // Options: code, length, value padded to 32 bits; code 0 ends them.
    for (std::size_t at = offset + 16; at + 4 <= offset + 8 + body.size();) {
      const std::uint16_t code = u16(at), size = u16(at + 2);
      if (code == 0) break;
      const std::size_t padded = (size + 3u) & ~std::size_t{3};
      if (at + 4 + padded > offset + 8 + body.size()) {
        reading.error = where(offset) + "an option runs past its interface description";
        return;
      }
      if (code == kIfTsresol && size == 1) {
        const auto v = static_cast<std::uint8_t>(bytes_[at + 4]);
        const unsigned exponent = v & 0x7F;
        if ((v & 0x80) ? exponent > 63 : exponent > 18) {
          reading.error = where(offset) + "a time resolution of " + std::to_string(v) + " (if_tsresol)";
          return;
        }
        interface.ticksPerSecond = 1;
        for (unsigned i = 0; i < exponent; ++i) interface.ticksPerSecond *= (v & 0x80) ? 2u : 10u;
      }
      at += 4 + padded;
    }
    interfaces_.push_back(interface);
  }

  void readPacket(std::size_t offset, std::string_view body, TraceReading& reading) {
    if (body.size() < 20) {
      reading.error = where(offset) + "a packet block of " + std::to_string(body.size()) + " bytes";
      return;
    }
    const std::uint32_t id = u32(offset + 8);
    if (id >= interfaces_.size()) {
      reading.error = where(offset) + "a packet of interface " + std::to_string(id) + ", which is not described";
      return;
    }
    const std::uint64_t ticks = (std::uint64_t{u32(offset + 12)} << 32) | u32(offset + 16);
    const std::uint32_t captured = u32(offset + 20);
    const std::size_t data = offset + 28;
    if (captured > body.size() - 20 || captured < kSocketCanHeader) {
      reading.error = where(offset) + "a packet of " + std::to_string(captured) + " bytes, not a SocketCAN frame";
      return;
    }
    const std::uint32_t canId = networkOrder32(data);
    const auto size = static_cast<std::uint8_t>(bytes_[data + 4]);
    // A CAN FD frame says so by its FDF flag (byte 5), or, in older captures, by its 72 bytes.
    const bool fd = (static_cast<std::uint8_t>(bytes_[data + 5]) & kFdfFlag) != 0 || captured == kCanFdMtu;
    if ((canId & (kEffFlag | kErrFlag)) != 0 || size > kMaxDataLength || fd) {
      reading.error = where(offset) + "an extended, error or CAN FD frame; only classic 11-bit frames are replayed";
      return;
    }
    const bool remote = (canId & kSocketCanRtrFlag) != 0;
    if (!remote && captured < kSocketCanHeader + size) {
      reading.error = where(offset) + "a frame whose data is cut short";
      return;
    }
    const std::uint32_t identifier = canId & ~kSocketCanRtrFlag;
    const auto payload = reinterpret_cast<const std::uint8_t*>(bytes_.data() + data + kSocketCanHeader);
    const std::optional<Frame> frame =
        remote ? Frame::makeRemote(identifier, size) : Frame::make(identifier, std::span(payload, size));
    if (!frame) {
      reading.error = where(offset) + "identifier " + std::to_string(identifier) + " is not an 11-bit identifier";
      return;
    }
    const std::uint64_t perSecond = interfaces_[id].ticksPerSecond;
    const std::uint64_t seconds = ticks / perSecond;
    if (seconds > static_cast<std::uint64_t>(kLatestRecordedSecond)) {
      reading.error = where(offset) + "a time stamp of " + std::to_string(seconds) + " s, out of range";
      return;
    }
    const auto fraction =
        static_cast<std::uint64_t>(static_cast<unsigned __int128>(ticks % perSecond) * 1'000'000 / perSecond);
    const auto micros = static_cast<std::int64_t>(seconds * 1'000'000 + fraction);
    reading.frames.push_back({std::chrono::microseconds{micros}, *frame});
  }

  const std::string_view bytes_;
  const std::string& name_;
  bool bigEndian_ = false;
  std::vector<Interface> interfaces_;  // of the current section
};

}  // namespace

TraceReading parsePcapng(std::string_view bytes, const std::string& name) { return Reader(bytes, name).read(); }

}  // namespace ostrel::can
