#pragma once
// Fields that the CiA 301 SDO frames of the client and the server share. Every frame is eight
// bytes; a shorter one received is read as if padded with zeros (Frame::padded()).
//
//   byte 0     command specifier in bits 7..5, its flags below (each frame's layout is written
//              where that frame is built or parsed)
//   bytes 1-2  index, little-endian  } the multiplexer: initiate, block initiate and abort frames
//   byte 3     sub-index             }
//   bytes 4-7  data, size or abort code, little-endian
//   segments:  byte 0 command (or block sequence number), bytes 1-7 data

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "canopen/SdoAbort.h"

namespace ostrel::canopen::sdo {

using Payload = std::array<std::uint8_t, 8>;

inline constexpr std::size_t kSegmentSize = 7;      // data bytes per segment, segmented and block
inline constexpr std::uint8_t kMaxBlockSize = 127;  // segments per sub-block
inline constexpr std::uint32_t kMaxIndicatedSize = 0xFFFFFFFF;

// Client command specifier: byte 0 bits 7..5 of a request.
enum class ClientCommand : std::uint8_t {
  DownloadSegment = 0,
  InitiateDownload = 1,
  InitiateUpload = 2,
  UploadSegment = 3,
  Abort = 4,
  BlockUpload = 5,
  BlockDownload = 6,
};

// Server command specifier: byte 0 bits 7..5 of a response.
enum class ServerCommand : std::uint8_t {
  UploadSegment = 0,
  DownloadSegment = 1,
  InitiateUpload = 2,
  InitiateDownload = 3,
  Abort = 4,
  BlockDownload = 5,
  BlockUpload = 6,
};

constexpr ClientCommand clientCommand(const Payload& p) { return static_cast<ClientCommand>(p[0] >> 5); }
constexpr ServerCommand serverCommand(const Payload& p) { return static_cast<ServerCommand>(p[0] >> 5); }

// Block transfer frames other than segments: those of the receiving side (the server of a block
// download, the client of a block upload) have specifier 5 (0xA0) and tell their kind in bits 1..0;
// those of the sending side have specifier 6 (0xC0) and bit 0 tells the end frame from the initiate.
enum class ReceiverFrame : std::uint8_t { Initiate = 0, EndResponse = 1, Ack = 2, Start = 3 };
constexpr ReceiverFrame receiverFrame(const Payload& p) { return static_cast<ReceiverFrame>(p[0] & 0x03); }
constexpr bool isSenderEnd(const Payload& p) { return (p[0] & 0x01) != 0; }

constexpr std::uint16_t indexOf(const Payload& p) { return static_cast<std::uint16_t>(p[1] | (p[2] << 8)); }
constexpr std::uint8_t subOf(const Payload& p) { return p[3]; }
constexpr std::uint32_t dataOf(const Payload& p) {
  return std::uint32_t{p[4]} | (std::uint32_t{p[5]} << 8) | (std::uint32_t{p[6]} << 16) | (std::uint32_t{p[7]} << 24);
}
constexpr bool addresses(const Payload& p, std::uint16_t index, std::uint8_t sub) {
  return indexOf(p) == index && subOf(p) == sub;
}
// A server frame that carries the multiplexer: initiate responses (normal and block) and aborts.
constexpr bool namesObject(const Payload& p) {
  switch (serverCommand(p)) {
    case ServerCommand::InitiateUpload:
    case ServerCommand::InitiateDownload:
    case ServerCommand::Abort: return true;
    case ServerCommand::BlockDownload: return receiverFrame(p) == ReceiverFrame::Initiate;
    case ServerCommand::BlockUpload: return !isSenderEnd(p);
    default: return false;
  }
}

// Payloads are assembled in a 64-bit word, byte i in bits 8i..8i+7, and written with one store:
// the frame copy that reads all eight bytes back would otherwise stall on the narrow stores.
constexpr Payload payloadOf(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::bit_cast<Payload>(word);
  } else {
    Payload p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(word >> (8 * i));
    return p;
  }
}

// command | index (LE) | sub | data (LE)
constexpr Payload withMultiplexer(std::uint8_t command, std::uint16_t index, std::uint8_t sub, std::uint32_t data = 0) {
  return payloadOf(command | (std::uint64_t{index} << 8) | (std::uint64_t{sub} << 24) | (std::uint64_t{data} << 32));
}

// Expedited transfer: the data travel in the initiate frame. An empty value goes segmented.
constexpr bool fitsExpedited(std::size_t size) { return size != 0 && size <= 4; }

// Initiate frame with expedited data, both directions (download request 0x20, upload response
// 0x40): command | n<<2 | e<<1 | s with e=s=1 and n = 4 - size, index, sub, the data in bytes 4-7.
constexpr Payload expeditedInitiate(std::uint8_t command, std::uint16_t index, std::uint8_t sub,
                                    std::span<const std::uint8_t> data) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < data.size() && i < 4; ++i) value |= std::uint32_t{data[i]} << (8 * i);
  return withMultiplexer(static_cast<std::uint8_t>(command | ((4 - data.size()) << 2) | 0x03), index, sub, value);
}
constexpr bool isExpedited(const Payload& p) { return (p[0] & 0x02) != 0; }  // e
constexpr bool isSized(const Payload& p) { return (p[0] & 0x01) != 0; }      // s
// The data of an expedited initiate frame: the first 4-n of bytes 4-7 when s=1, all four when s=0.
constexpr std::span<const std::uint8_t> expeditedBytes(const Payload& p) {
  return std::span(p).subspan(4, isSized(p) ? 4 - ((p[0] >> 2) & 0x03) : 4);
}

// Abort transfer, both directions: 0x80 | index | sub | abort code (LE).
inline constexpr std::uint8_t kAbort = 0x80;
constexpr Payload abortPayload(std::uint16_t index, std::uint8_t sub, SdoAbort abort) {
  return withMultiplexer(kAbort, index, sub, code(abort));
}

// Segments carrying `size` bytes: at least one, so that even empty data ends with a c=1 segment.
constexpr std::size_t segmentCount(std::size_t size) {
  return size == 0 ? 1 : (size + kSegmentSize - 1) / kSegmentSize;
}
// n of the last segment: its bytes that carry no data.
constexpr std::uint8_t unusedInLast(std::size_t size) {
  return static_cast<std::uint8_t>(segmentCount(size) * kSegmentSize - size);
}

// A segment: the command byte, then bytes 1-7 from segment `segment` (0-based) of data, zeros
// past its end.
inline Payload segmentPayload(std::uint8_t command, std::span<const std::uint8_t> data, std::size_t segment) {
  const std::size_t offset = segment * kSegmentSize;
  std::uint64_t word = 0;
  if (std::endian::native == std::endian::little && data.size() >= offset + 8) {
    std::memcpy(&word, data.data() + offset, 8);  // one load; its eighth byte is shifted out
    word <<= 8;
  } else {
    const std::size_t n = std::min(kSegmentSize, data.size() - std::min(offset, data.size()));
    for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{data[offset + i]} << (8 * (i + 1));
  }
  return payloadOf(word | command);
}

// Segment of a segmented transfer, both directions: t<<4 | n<<1 | c, then 7 bytes of which the
// last n carry no data; c=1 on the data's last segment.
inline Payload toggledSegment(bool toggle, std::span<const std::uint8_t> data, std::size_t segment) {
  const bool last = segment + 1 == segmentCount(data.size());
  const auto command =
      static_cast<std::uint8_t>((toggle ? 0x10 : 0x00) | (last ? (unusedInLast(data.size()) << 1) | 0x01 : 0x00));
  return segmentPayload(command, data, segment);
}
constexpr bool toggleOf(const Payload& p) { return (p[0] & 0x10) != 0; }       // t
constexpr bool isLastSegment(const Payload& p) { return (p[0] & 0x01) != 0; }  // c
// The data of a received segment: bytes 1-7 less the n unused ones.
constexpr std::span<const std::uint8_t> segmentBytes(const Payload& p) {
  return std::span(p).subspan(1, kSegmentSize - ((p[0] >> 1) & 0x07));
}

}  // namespace ostrel::canopen::sdo
