#pragma once
// The candump log format the frame trace writes, one frame a line:
//   (1718000000.123456) slot0 181#0102
// The interface name is read and not kept; the line says nothing of the direction. Empty lines
// are allowed; the last line may lack its newline.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "can/TraceReader.h"

namespace ostrel::can {

// A line longer than this is no frame: it is refused without being read to its end.
inline constexpr std::size_t kLongestCandumpLine = 4096;

// `name` is the file's, for the errors ("trace.log:12: ...").
std::unique_ptr<TraceReader> candumpLogReader(ByteStream stream, std::string name);
TraceReading parseCandumpLog(std::string_view text, const std::string& name);

}  // namespace ostrel::can
