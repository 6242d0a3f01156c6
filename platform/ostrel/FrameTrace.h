#pragma once
// The frame trace OSTREL_TRACE names: every frame a slot sends or receives, appended to the file
// as a candump log line "(seconds.micros) slotN 181#0102".
//
// Each line goes to the file in one write on a descriptor opened for appending, so slots and
// threads tracing to the same file never interleave within a line, and a line is on disk as soon
// as record() returns.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "can/Frame.h"

namespace ostrel::library {

class FrameTrace {
 public:
  // The trace of the file OSTREL_TRACE names; nullptr when it is unset or cannot be opened (the
  // slot then runs untraced).
  static std::unique_ptr<FrameTrace> fromEnvironment();

  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // From any thread. at: wall-clock time for a slot in real time, virtual time for a virtual one.
  void record(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame) const;

  static std::string line(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame);

 private:
  explicit FrameTrace(int fd) : fd_(fd) {}
  const int fd_;
};

}  // namespace ostrel::library
