#pragma once
// Reads the CAN frames of a pcapng file such as PcapngWriter writes: sections in either byte
// order, interfaces of link type LINKTYPE_CAN_SOCKETCAN (with their if_tsresol), and enhanced
// packet blocks of classic CAN frames, data or remote. Blocks of other types are skipped, as
// the format asks. Another link type, an extended or error frame, a CAN FD frame or a block
// that runs past the end of the data is an error naming the byte offset.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "can/TraceReader.h"

namespace ostrel::can {

inline constexpr std::string_view kPcapngMagic{"\x0A\x0D\x0D\x0A", 4};
// A larger block is refused rather than held: far beyond any block of CAN frames.
inline constexpr std::uint32_t kLargestPcapngBlock = 16 * 1024 * 1024;

// `name` is the file's, for the errors.
std::unique_ptr<TraceReader> pcapngReader(ByteStream stream, std::string name);
TraceReading parsePcapng(std::string_view bytes, const std::string& name);

}  // namespace ostrel::can
