#pragma once
// Opens a frame trace file for reading frame by frame (TraceReader.h): pcapng when it begins with
// a section header block or its name ends in .pcapng, else the candump log format. The file must
// be a regular file: a FIFO, a device or a directory is refused without waiting on it, so a wrong
// name never hangs the caller. Its size is of no concern: it is read as it is played.

#include <memory>
#include <string>

#include "can/ByteStream.h"
#include "can/TraceReader.h"

namespace ostrel::can {

struct TraceOpening {
  std::unique_ptr<TraceReader> reader;  // its first frame read ahead; nullptr when refused
  std::string error;                    // why it was refused, naming the file
};

// Reads up to the first frame, so that a file that holds none, or whose first record cannot be
// read, is refused here; what is wrong further on ends the reading there (TraceReader::error).
TraceOpening openTraceFile(const std::string& path);

// The trace in a stream, its format found as a file's is; `name` is the file's, for the errors.
std::unique_ptr<TraceReader> traceReader(ByteStream stream, std::string name);

}  // namespace ostrel::can
