#pragma once
// CAN frames as pcapng blocks, so that packet analysers open a trace: one section header, one
// interface description per interface name (link type LINKTYPE_CAN_SOCKETCAN, microsecond
// timestamps, the name as if_name), and an enhanced packet block per frame carrying the 16-byte
// SocketCAN frame (identifier big-endian with the RTR flag as SocketCAN sets it, length, three
// bytes of padding, eight data bytes). Blocks are little-endian, as the section's byte-order
// magic says; the bytes are the same on every host.
//
// Encoding only: the caller writes the bytes where it likes. Not thread-safe.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "can/Frame.h"

namespace ostrel::can {

// The format's numbers, shared with the reader (PcapngReader.h).
inline constexpr std::uint32_t kPcapngSectionHeader = 0x0A0D0D0A;
inline constexpr std::uint32_t kPcapngInterfaceDescription = 1;
inline constexpr std::uint32_t kPcapngEnhancedPacket = 6;
inline constexpr std::uint16_t kLinkTypeSocketCan = 227;
inline constexpr std::uint32_t kSocketCanRtrFlag = 0x40000000;

class PcapngWriter {
 public:
  // What puts `frame`, seen on `interface` at `at` (since the Unix epoch, or a virtual origin),
  // into the file: the section header before anything else, the interface's description the
  // first time it appears, then the frame's packet block.
  std::string frame(std::chrono::microseconds at, std::string_view interface, const Frame& frame);
  // The bytes given so far may not all have reached the file: the next frame starts a new
  // section, with the descriptions of its interfaces again, so that what follows reads on its own.
  void restart();

 private:
  std::vector<std::string> interfaces_;  // index: the interface ID in the current section
  bool begun_ = false;
};

}  // namespace ostrel::can
