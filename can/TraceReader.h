#pragma once
// A frame trace read frame by frame, in file order, through a bounded window (ByteStream.h): a
// file of any size costs the same memory, and a malformed record is found when it is reached.
// The formats: CandumpLog.h and PcapngReader.h; opening a file: TraceFile.h.
//
// Not thread-safe: one thread at a time.

#include <optional>
#include <string>
#include <utility>

#include "can/ByteStream.h"
#include "can/RecordedFrame.h"

namespace ostrel::can {

class TraceReader {
 public:
  virtual ~TraceReader() = default;
  TraceReader(const TraceReader&) = delete;
  TraceReader& operator=(const TraceReader&) = delete;

  // The frame next() gives, read ahead; nullptr once the trace is over or has met a record that
  // cannot be read, which error() then names.
  const RecordedFrame* peek();
  std::optional<RecordedFrame> next();
  // Why the trace ended before its end: the file and the line or byte ("t.log:12: ..."); empty
  // while it has not.
  const std::string& error() const { return error_; }

 protected:
  // `name` is the file's, for the errors.
  TraceReader(ByteStream stream, std::string name) : stream_(std::move(stream)), name_(std::move(name)) {}
  // The next frame; nullopt at the end, or, with `error` set, at a record that cannot be read.
  virtual std::optional<RecordedFrame> read(std::string& error) = 0;

  ByteStream& stream() { return stream_; }
  const std::string& name() const { return name_; }

 private:
  ByteStream stream_;
  const std::string name_;
  std::optional<RecordedFrame> ahead_;
  bool over_ = false;
  std::string error_;
};

// Every frame of the trace, or none and why.
TraceReading readAll(TraceReader& reader);

}  // namespace ostrel::can
