#pragma once
// A frame as a trace file holds it, and what reading a trace gives.

#include <chrono>
#include <string>
#include <vector>

#include "can/Frame.h"

namespace ostrel::can {

struct RecordedFrame {
  std::chrono::microseconds at;  // as the trace stamped it: its origin is the trace's own
  Frame frame;
  friend bool operator==(const RecordedFrame&, const RecordedFrame&) = default;
};

// The frames in file order, or why there are none: `error` names the file (and the line or
// block) and is empty on success.
struct TraceReading {
  std::vector<RecordedFrame> frames;
  std::string error;
  bool ok() const { return error.empty(); }
};

}  // namespace ostrel::can
