#pragma once
// The candump log format the frame trace writes, one frame a line:
//   (1718000000.123456) slot0 181#0102
// The interface name is read and not kept; the line says nothing of the direction.

#include <string>
#include <string_view>

#include "can/RecordedFrame.h"

namespace ostrel::can {

// `name` is the file's, for the error ("trace.log:12: ..."). Empty lines are allowed.
TraceReading parseCandumpLog(std::string_view text, const std::string& name);

}  // namespace ostrel::can
