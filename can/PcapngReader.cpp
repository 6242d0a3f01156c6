/*
 * Reads a pcapng capture of SocketCAN frames block by block through a ByteStream. blockAt peeks a
 * whole block and checks its lengths, taking the byte order from each section header. readBlock
 * then resets the interfaces on a section header, records an interface description's time
 * resolution, or turns an enhanced packet into a RecordedFrame in microseconds; it skips other
 * block types. Byte order and interfaces carry over between blocks, so blocks are read strictly in
 * file order.
 */
#include "can/PcapngReader.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "can/PcapngWriter.h"

namespace ostrel::can {

namespace {

constexpr std::uint16_t kIfTsresol = 9;
// SocketCAN's flags in the identifier word: extended frame format and error frame.
constexpr std::uint32_t kEffFlag = 0x80000000;
constexpr std::uint32_t kErrFlag = 0x20000000;
constexpr std::size_t kSocketCanHeader = 8;
constexpr std::uint8_t kFdfFlag = 0x04;  // SocketCAN's CANFD_FDF
constexpr std::uint32_t kCanFdMtu = 72;  // sizeof(struct canfd_frame)

struct Interface {
  std::uint64_t ticksPerSecond = 1'000'000;  // if_tsresol; microseconds unless it says otherwise
};

// Takes the file block by block; positions within a block count from the block's start.
class Reader final : public TraceReader {
 public:
  Reader(ByteStream stream, std::string name) : TraceReader(std::move(stream), std::move(name)) {}

 private:
  std::optional<RecordedFrame> read(std::string& error) override {
    for (;;) {
      const std::uint64_t offset = stream().offset();
      // Checking for one byte first tells a clean end of file, which is no error, from a truncated
      // block.
      if (stream().peek(1).empty()) return std::nullopt;
      const std::optional<std::string_view> block = blockAt(offset, error);
      if (!block) return std::nullopt;
      std::optional<RecordedFrame> frame = readBlock(*block, offset, error);
      // The block is consumed even when it gave no frame, so header and skipped blocks advance the
      // stream; errors use the offset taken before, the block's first byte.
      stream().consume(block->size());
      if (frame || !error.empty()) return frame;
    }
  }

  std::uint16_t u16(std::string_view bytes, std::size_t at) const {
    const auto b0 = static_cast<std::uint8_t>(bytes[at]), b1 = static_cast<std::uint8_t>(bytes[at + 1]);
    // The section's byte order decides which byte is high: bytes 34 12 read 0x1234 little-endian
    // and 0x3412 big-endian.
    return static_cast<std::uint16_t>(bigEndian_ ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  std::uint32_t u32(std::string_view bytes, std::size_t at) const {
    const std::uint32_t first = u16(bytes, at), second = u16(bytes, at + 2);
    return bigEndian_ ? (first << 16) | second : (second << 16) | first;
  }
  static std::uint32_t networkOrder32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
  }

  std::string where(std::uint64_t offset) const { return name() + ": at byte " + std::to_string(offset) + ": "; }

  // The whole block at offset, after checking that it is all there; a section header sets the
  // byte order first.
  std::optional<std::string_view> blockAt(std::uint64_t offset, std::string& error) {
    const std::string_view head = stream().peek(12);
    if (head.size() < 12) {
      error = where(offset) + "truncated: a block needs 12 bytes at least";
      return std::nullopt;
    }
    // The first block must be a section header; a later one may switch the byte order partway
    // through the file.
    const bool section = head.substr(0, 4) == kPcapngMagic;
    if (offset == 0 && !section) {
      error = name() + ": not a pcapng file (it does not begin with a section header block)";
      return std::nullopt;
    }
    if (section) {
      const std::string_view magic = head.substr(8, 4);
      if (magic == std::string_view("\x4D\x3C\x2B\x1A", 4)) {
        bigEndian_ = false;
      } else if (magic == std::string_view("\x1A\x2B\x3C\x4D", 4)) {
        bigEndian_ = true;
      } else {
        error = where(offset) + "a section header without the byte-order magic";
        return std::nullopt;
      }
    }
    // The length is read only after a section header has set bigEndian_, since the length itself
    // is stored in that order.
    const std::uint32_t length = u32(head, 4);
    // Every block has at least its type and two length words, 12 bytes, and is padded to a
    // multiple of 4.
    if (length < 12 || length % 4 != 0) {
      error = where(offset) + "a block length of " + std::to_string(length) + " bytes";
      return std::nullopt;
    }
    // Bounding the length before peeking keeps the window from growing to a size the file merely
    // claims.
    if (length > kLargestPcapngBlock) {
      error = where(offset) + "a block of " + std::to_string(length) + " bytes, more than " +
              std::to_string(kLargestPcapngBlock) + " are read";
      return std::nullopt;
    }
    const std::string_view block = stream().peek(length);
    if (block.size() < length) {
      error = where(offset) + "truncated: the block of " + std::to_string(length) + " bytes runs past the end";
      return std::nullopt;
    }
    if (u32(block, length - 4) != length) {
      error = where(offset) + "the block's two lengths differ";
      return std::nullopt;
    }
    return block;
  }

  std::optional<RecordedFrame> readBlock(std::string_view block, std::uint64_t offset, std::string& error) {
    const std::uint32_t type = u32(block, 0);
    const std::string_view body = block.substr(8, block.size() - 12);
    if (type == kPcapngSectionHeader) {
      // The body must hold the magic, both versions and the 8-byte section length, 16 bytes; the
      // major version sits at block byte 12.
      if (body.size() < 16 || u16(block, 12) != 1) {
        error = where(offset) + "a section header of another version than 1";
        return std::nullopt;
      }
      // Interface numbers restart in each section, so a new section forgets the earlier
      // descriptions.
      interfaces_.clear();
    } else if (type == kPcapngInterfaceDescription) {
      readInterface(block, offset, error);
    } else if (type == kPcapngEnhancedPacket) {
      return readPacket(block, offset, error);
    }
    return std::nullopt;
  }

  void readInterface(std::string_view block, std::uint64_t offset, std::string& error) {
    const std::size_t bodyEnd = block.size() - 4;
    if (bodyEnd < 16) {
      error = where(offset) + "an interface description of " + std::to_string(bodyEnd - 8) + " bytes";
      return;
    }
    const std::uint16_t linkType = u16(block, 8);
    if (linkType != kLinkTypeSocketCan) {
      error = where(offset) + "link type " + std::to_string(linkType) +
              ": only SocketCAN captures (LINKTYPE_CAN_SOCKETCAN, 227) are CAN frames here";
      return;
    }
    Interface interface;
    // Options: code, length, value padded to 32 bits; code 0 ends them.
    for (std::size_t at = 16; at + 4 <= bodyEnd;) {
      const std::uint16_t code = u16(block, at), size = u16(block, at + 2);
      if (code == 0) break;
      // Option values are padded to four bytes: a 1-byte if_tsresol takes 4, a 5-byte value takes
      // 8.
      const std::size_t padded = (size + 3u) & ~std::size_t{3};
      if (at + 4 + padded > bodyEnd) {
        error = where(offset) + "an option runs past its interface description";
        return;
      }
      if (code == kIfTsresol && size == 1) {
        const auto v = static_cast<std::uint8_t>(block[at + 4]);
        const unsigned exponent = v & 0x7F;
        // Exponents are capped so the resolution fits in 64 bits: 2^63 with the high bit set,
        // 10^18 without.
        if ((v & 0x80) ? exponent > 63 : exponent > 18) {
          error = where(offset) + "a time resolution of " + std::to_string(v) + " (if_tsresol)";
          return;
        }
        interface.ticksPerSecond = 1;
        // The high bit chooses base 2, otherwise base 10: a value of 9 gives 10^9 ticks a second,
        // nanoseconds, and 0x86 gives 2^6 = 64.
        for (unsigned i = 0; i < exponent; ++i) interface.ticksPerSecond *= (v & 0x80) ? 2u : 10u;
      }
      at += 4 + padded;
    }
    // A description is numbered by its place in the section: the first is interface 0.
    interfaces_.push_back(interface);
  }

  std::optional<RecordedFrame> readPacket(std::string_view block, std::uint64_t offset, std::string& error) {
    // The body is everything but the 12 bytes of type and both lengths; its first 20 hold the
    // interface, the two time-stamp words and two lengths.
    const std::size_t bodySize = block.size() - 12;
    if (bodySize < 20) {
      error = where(offset) + "a packet block of " + std::to_string(bodySize) + " bytes";
      return std::nullopt;
    }
    const std::uint32_t id = u32(block, 8);
    if (id >= interfaces_.size()) {
      error = where(offset) + "a packet of interface " + std::to_string(id) + ", which is not described";
      return std::nullopt;
    }
    // The 64-bit tick count is stored high word first, each word in the section's byte order.
    const std::uint64_t ticks = (std::uint64_t{u32(block, 12)} << 32) | u32(block, 16);
    const std::uint32_t captured = u32(block, 20);
    constexpr std::size_t data = 28;
    if (captured > bodySize - 20 || captured < kSocketCanHeader) {
      error = where(offset) + "a packet of " + std::to_string(captured) + " bytes, not a SocketCAN frame";
      return std::nullopt;
    }
    const std::uint32_t canId = networkOrder32(block, data);
    const auto size = static_cast<std::uint8_t>(block[data + 4]);
    // A CAN FD frame says so by its FDF flag (byte 5), or, in older captures, by its 72 bytes.
    const bool fd = (static_cast<std::uint8_t>(block[data + 5]) & kFdfFlag) != 0 || captured == kCanFdMtu;
    // Extended, error and CAN FD frames, and any length code above 8, are refused before the
    // payload is read.
    if ((canId & (kEffFlag | kErrFlag)) != 0 || size > kMaxDataLength || fd) {
      error = where(offset) + "an extended, error or CAN FD frame; only classic 11-bit frames are replayed";
      return std::nullopt;
    }
    const bool remote = (canId & kSocketCanRtrFlag) != 0;
    if (!remote && captured < kSocketCanHeader + size) {
      error = where(offset) + "a frame whose data is cut short";
      return std::nullopt;
    }
    // The RTR flag is cleared from the identifier before the frame is built, so only the 11-bit
    // check in make() remains.
    const std::uint32_t identifier = canId & ~kSocketCanRtrFlag;
    const auto payload = reinterpret_cast<const std::uint8_t*>(block.data() + data + kSocketCanHeader);
    const std::optional<Frame> frame =
        remote ? Frame::makeRemote(identifier, size) : Frame::make(identifier, std::span(payload, size));
    if (!frame) {
      error = where(offset) + "identifier " + std::to_string(identifier) + " is not an 11-bit identifier";
      return std::nullopt;
    }
    const std::uint64_t perSecond = interfaces_[id].ticksPerSecond;
    const std::uint64_t seconds = ticks / perSecond;
    if (seconds > static_cast<std::uint64_t>(kLatestRecordedSecond)) {
      error = where(offset) + "a time stamp of " + std::to_string(seconds) + " s, out of range";
      return std::nullopt;
    }
    // The remainder times a million is formed in 128 bits, since it may exceed 64 bits at fine
    // resolutions. With 10^9 ticks a second and ticks = 5,000,001,500, seconds = 5 and fraction =
    // 1,500 * 1,000,000 / 10^9 = 1, giving 5,000,001 µs.
    const auto fraction =
        static_cast<std::uint64_t>(static_cast<unsigned __int128>(ticks % perSecond) * 1'000'000 / perSecond);
    const auto micros = static_cast<std::int64_t>(seconds * 1'000'000 + fraction);
    return RecordedFrame{std::chrono::microseconds{micros}, *frame};
  }

  bool bigEndian_ = false;
  std::vector<Interface> interfaces_;  // of the current section
};

}  // namespace

std::unique_ptr<TraceReader> pcapngReader(ByteStream stream, std::string name) {
  return std::make_unique<Reader>(std::move(stream), std::move(name));
}

TraceReading parsePcapng(std::string_view bytes, const std::string& name) {
  return readAll(*pcapngReader(ByteStream::over(bytes), name));
}

}  // namespace ostrel::can
