#pragma once
// The frame trace OSTREL_TRACE names: every frame a slot sends or receives, appended to the file
// as a candump log line "(seconds.micros) slotN 181#0102", or, for a name ending in .pcapng, as
// pcapng blocks (can/PcapngWriter.h) with an interface named "slotN" per slot.
//
// Tracing never slows, blocks or kills bus work. record() only queues the frame; a writer thread
// of the trace's own formats and writes the lines. The file is opened and written without
// blocking, so a FIFO with no reader, or one whose reader stalls, costs the bus nothing: what
// does not fit in the queue is dropped and counted. A reader that goes away ends the trace
// without a SIGPIPE reaching the process, and a file at the file-size limit stops it without a
// SIGXFSZ (the process's signal disposition is left as it is). The first time the trace cannot be
// written, one line on standard error says why.
//
// The file only ever holds whole records (lines or pcapng packets). A file that fills up (a full
// disk, the file-size limit) takes part of a write at most: that part is cut off again, the
// frames that did not fit are dropped and counted, and the trace says once that recording stops
// and once that it resumes when the file takes records again.
//
// Each write holds whole lines (or blocks) and at most PIPE_BUF bytes, so slots tracing to the
// same file or FIFO never interleave within a line. The slots of one process share one trace per
// file (fromEnvironment), which keeps a pcapng file one section with an interface per slot; when a
// record is lost, the next begins a new section so that the file still reads.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "can/Frame.h"
#include "can/PcapngWriter.h"

namespace ostrel::library {

class FrameTrace {
 public:
  // Frames queued for the writer at most; record() drops more.
  static constexpr std::size_t kQueueDepth = 4096;

  struct Counters {
    std::uint64_t written = 0;  // frames the file took
    std::uint64_t dropped = 0;  // frames lost: queue full, file full, write error, reader gone
  };

  // The trace of the file OSTREL_TRACE names, shared with the other slots tracing to it now;
  // nullptr when it is unset or cannot be opened (the slot then runs untraced, and standard error
  // says why).
  static std::shared_ptr<FrameTrace> fromEnvironment();
  // A trace of its own on the file.
  static std::unique_ptr<FrameTrace> open(const std::string& path);

  // Writes what is queued as far as the file takes it without waiting, drops the rest, closes.
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // From any thread; never blocks on the file. at: wall-clock time for a slot in real time,
  // virtual time for a virtual one.
  void record(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame);

  // Waits until every frame recorded before the call is written or dropped, at most `timeout`;
  // false when the time ran out first (the file does not take lines: a stalled reader).
  bool flush(std::chrono::milliseconds timeout);
  Counters counters() const;

  static std::string line(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame);

 private:
  struct Entry {
    std::chrono::microseconds at;
    std::uint8_t slot;
    can::Frame frame;
  };

  FrameTrace(std::string path, int fd, int wake);
  std::string encode(const Entry& entry);  // writer thread
  void writeLoop();
  // Writer thread. How many of the chunk's records, which end at `ends`, the file took whole; the
  // rest are dropped, and a record it took in part is cut off again.
  std::size_t writeChunk(const std::string& chunk, const std::vector<std::size_t>& ends, bool stopping);
  void cutBack(std::size_t bytes);
  void stopRecording(const char* why);
  void resumeRecording();
  bool waitWritable();
  void giveUp(const std::string& why);
  void complain(const std::string& why);

  const std::string path_;
  int fd_;                                   // -1 once the trace has ended (reader gone); writer thread only
  const int wake_;                           // eventfd: interrupts the writer's wait for a writable file at stop
  bool complained_ = false;                  // writer thread only
  bool stopped_ = false;                     // writer thread only: the file takes no records (full)
  std::uint64_t droppedWhileStopped_ = 0;    // writer thread only
  std::optional<can::PcapngWriter> pcapng_;  // writer thread only; empty for a candump log

  mutable std::mutex mutex_;
  std::condition_variable queued_;    // the writer waits for entries or the stop
  std::condition_variable done_;      // flush() waits for the writer
  std::vector<Entry> pending_;        // guarded by mutex_
  bool stopping_ = false;             // guarded by mutex_
  std::uint64_t accepted_ = 0;        // guarded by mutex_: entries queued so far
  std::uint64_t finished_ = 0;        // guarded by mutex_: of those, written or dropped
  std::uint64_t queueOverflows_ = 0;  // guarded by mutex_: frames record() dropped
  Counters counters_;                 // guarded by mutex_
  std::thread writer_;                // last: starts once the rest is there
};

}  // namespace ostrel::library
