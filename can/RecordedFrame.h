#pragma once
// A frame as a trace file holds it, and what reading a trace gives.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "can/Frame.h"

namespace ostrel::can {

// The latest second a trace may stamp a frame at: far beyond any clock, far from overflow.
inline constexpr std::int64_t kLatestRecordedSecond = std::int64_t{1} << 40;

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
