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

// command | index (LE) | sub | data (LE)
constexpr Payload withMultiplexer(std::uint8_t command, std::uint16_t index, std::uint8_t sub,
                                  std::uint32_t data = 0) {
  return {command,
          static_cast<std::uint8_t>(index),
          static_cast<std::uint8_t>(index >> 8),
          sub,
          static_cast<std::uint8_t>(data),
          static_cast<std::uint8_t>(data >> 8),
          static_cast<std::uint8_t>(data >> 16),
          static_cast<std::uint8_t>(data >> 24)};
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

// Bytes 1-7 of segment `segment` (0-based) of data, zeros past its end.
inline void putSegment(Payload& p, std::span<const std::uint8_t> data, std::size_t segment) {
  const std::size_t offset = segment * kSegmentSize;
  const std::size_t n = std::min(kSegmentSize, data.size() - std::min(offset, data.size()));
  if (n != 0) std::memcpy(&p[1], data.data() + offset, n);
}

}  // namespace ostrel::canopen::sdo
