#include "can/TraceReader.h"

#include <utility>

namespace ostrel::can {

const RecordedFrame* TraceReader::peek() {
  if (!ahead_ && !over_) {
    ahead_ = read(error_);
    over_ = !ahead_;
    // A source that failed cut the trace short: that, not the record it cut, is the reason.
    if (over_ && !stream_.failure().empty()) error_ = name_ + ": " + stream_.failure();
  }
  return ahead_ ? &*ahead_ : nullptr;
}

std::optional<RecordedFrame> TraceReader::next() {
  peek();
  return std::exchange(ahead_, std::nullopt);
}

TraceReading readAll(TraceReader& reader) {
  TraceReading reading;
  while (std::optional<RecordedFrame> frame = reader.next()) reading.frames.push_back(*frame);
  reading.error = reader.error();
  if (!reading.ok()) reading.frames.clear();
  return reading;
}

}  // namespace ostrel::can
