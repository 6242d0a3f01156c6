#pragma once
// Reads a frame trace from a file: pcapng when it begins with a section header block or its name
// ends in .pcapng, else the candump log format. The file must be a regular file: a FIFO, a
// device or a directory is refused without waiting on it, so a wrong name never hangs the caller.

#include <cstddef>
#include <string>

#include "can/RecordedFrame.h"

namespace ostrel::can {

// Larger files are refused rather than read into memory.
inline constexpr std::size_t kMaxTraceFileSize = std::size_t{1} << 30;

TraceReading readTraceFile(const std::string& path);

}  // namespace ostrel::can
