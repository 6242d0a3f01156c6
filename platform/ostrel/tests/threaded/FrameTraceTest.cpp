// The frame trace against the files that would hang, slow or kill bus work: a FIFO with no
// reader, a reader that stops reading, a reader that goes away, a file that fills up; and lines
// from several threads and slots that must stay whole.
#include "platform/ostrel/FrameTrace.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "can/TraceFile.h"
#include "platform/ostrel/tests/TraceFifo.h"

namespace ostrel::library {
namespace {

using namespace std::chrono_literals;

// Only guards against a hang: the writer thread normally answers at once.
constexpr auto kGuard = 10s;

const can::Frame kFrame = *can::Frame::parse("181#0102030405060708");

bool isCandumpLine(const std::string& text) {
  static const std::regex candump(R"(\(\d+\.\d{6}\) slot\d [0-9A-F]{3}#[0-9A-FR]*)");
  return std::regex_match(text, candump);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "a line without its end";
  return lines;
}

// The "ostrel.library: frame trace" lines on standard error.
std::vector<std::string> complaints(const std::string& stderrText) {
  std::vector<std::string> found;
  for (const std::string& l : splitLines(stderrText))
    if (l.starts_with("ostrel.library: frame trace")) found.push_back(l);
  return found;
}

class TraceToFifo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fifo_.made()); }
  test::TraceFifo fifo_;
};

TEST_F(TraceToFifo, WithNoReaderIsNotOpenedAndSaysWhy) {
  ::testing::internal::CaptureStderr();
  const auto trace = FrameTrace::open(fifo_.path());
  const auto said = complaints(::testing::internal::GetCapturedStderr());
  EXPECT_EQ(trace, nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("no reader"), std::string::npos) << said[0];
}

TEST_F(TraceToFifo, AReaderThatDoesNotReadCostsDroppedLinesOnly) {
  ASSERT_TRUE(fifo_.openReader());
  ::testing::internal::CaptureStderr();
  auto trace = FrameTrace::open(fifo_.path());
  ASSERT_NE(trace, nullptr);
  // Far more than the FIFO and the queue hold together: record() must return every time.
  constexpr std::uint64_t kFrames = 100'000;
  for (std::uint64_t i = 0; i < kFrames; ++i) trace->record(std::chrono::microseconds(i), 0, kFrame);
  EXPECT_GT(trace->counters().dropped, 0u);

  // The reader catches up: what the queue still held reaches it, as whole lines.
  std::string text;
  std::thread reader([&] { text = fifo_.readToEnd(); });
  const bool flushed = trace->flush(kGuard);
  const FrameTrace::Counters counters = trace->counters();
  trace.reset();
  reader.join();
  const auto said = complaints(::testing::internal::GetCapturedStderr());

  EXPECT_TRUE(flushed);
  EXPECT_EQ(counters.written + counters.dropped, kFrames);
  EXPECT_GT(counters.written, 0u);
  const auto lines = splitLines(text);
  EXPECT_EQ(lines.size(), counters.written);
  for (const std::string& l : lines) ASSERT_TRUE(isCandumpLine(l)) << l;
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("dropped"), std::string::npos) << said[0];
}

// Counts SIGPIPEs reaching the process while installed, and puts back what was there.
class SigpipeWatch {
 public:
  SigpipeWatch() {
    struct sigaction counting {};
    counting.sa_handler = &count;
    sigemptyset(&counting.sa_mask);
    ::sigaction(SIGPIPE, &counting, &previous_);
    delivered = 0;
  }
  ~SigpipeWatch() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  SigpipeWatch(const SigpipeWatch&) = delete;
  SigpipeWatch& operator=(const SigpipeWatch&) = delete;

  bool handlerStillInstalled() const {
    struct sigaction now {};
    ::sigaction(SIGPIPE, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == &count;
  }
  static bool pending() {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, SIGPIPE) == 1;
  }

  static inline std::atomic<int> delivered{0};

 private:
  static void count(int) { ++delivered; }

  struct sigaction previous_ {};
};

TEST_F(TraceToFifo, AReaderThatGoesAwayEndsTheTraceWithoutSigpipe) {
  const SigpipeWatch watch;
  ASSERT_TRUE(fifo_.openReader());
  ::testing::internal::CaptureStderr();
  auto trace = FrameTrace::open(fifo_.path());
  ASSERT_NE(trace, nullptr);
  trace->record(1s, 2, kFrame);
  ASSERT_TRUE(trace->flush(kGuard));
  EXPECT_EQ(fifo_.readAvailable(), "(1.000000) slot2 181#0102030405060708\n");

  fifo_.closeReader();
  for (int i = 0; i < 3; ++i) {
    trace->record(2s, 2, kFrame);
    ASSERT_TRUE(trace->flush(kGuard));
  }
  const FrameTrace::Counters counters = trace->counters();
  trace.reset();
  const auto said = complaints(::testing::internal::GetCapturedStderr());

  EXPECT_EQ(counters.written, 1u);
  EXPECT_EQ(counters.dropped, 3u);
  EXPECT_EQ(SigpipeWatch::delivered.load(), 0);
  EXPECT_FALSE(SigpipeWatch::pending());
  EXPECT_TRUE(watch.handlerStillInstalled()) << "the process's SIGPIPE disposition was changed";
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("reader has gone"), std::string::npos) << said[0];
}

// A file-size limit (ulimit -f) while it lives: the file takes a write in part up to the limit, then
// refuses with EFBIG, as a file system that fills up does with ENOSPC. SIGXFSZ keeps its default
// action, which kills the process: the trace's writer must hold it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit previous_{};
  bool set_ = false;
};

// Frame i of a run: its data says which it was.
can::RecordedFrame numbered(std::uint16_t i) {
  const std::uint8_t data[]{static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i & 0xFF)};
  return {std::chrono::microseconds(1'000'000 + i), *can::Frame::make(0x181, data)};
}

TEST(FrameTrace, AFullFileKeepsWholeRecordsOnlyAndSaysWhenRecordingStopsAndResumes) {
  for (const char* format : {".log", ".pcapng"}) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ostrel-trace-full-" + std::to_string(::getpid()) + format);
    std::filesystem::remove(path);
    ::testing::internal::CaptureStderr();
    auto trace = FrameTrace::open(path);
    ASSERT_NE(trace, nullptr);
    constexpr std::uint16_t kWhileFull = 400, kAfter = 10;  // several writes fail
    std::uint64_t keptWhileFull = 0;
    {
      // Room for a few dozen records, the last of them cut in either format.
      const FileSizeLimit limit(1010);
      ASSERT_TRUE(limit.set());
      for (std::uint16_t i = 0; i < kWhileFull; ++i) trace->record(numbered(i).at, 0, numbered(i).frame);
      ASSERT_TRUE(trace->flush(kGuard));
      keptWhileFull = trace->counters().written;
    }
    // Room again: recording goes on after the last whole record.
    for (std::uint16_t i = kWhileFull; i < kWhileFull + kAfter; ++i)
      trace->record(numbered(i).at, 0, numbered(i).frame);
    ASSERT_TRUE(trace->flush(kGuard));
    const FrameTrace::Counters counters = trace->counters();
    trace.reset();
    const auto said = complaints(::testing::internal::GetCapturedStderr());

    EXPECT_GT(keptWhileFull, 0u) << format;
    EXPECT_LT(keptWhileFull, kWhileFull) << format;
    EXPECT_EQ(counters.written, keptWhileFull + kAfter) << format;
    EXPECT_EQ(counters.dropped, kWhileFull - keptWhileFull) << format;
    std::vector<can::RecordedFrame> expected;
    for (std::uint16_t i = 0; i < keptWhileFull; ++i) expected.push_back(numbered(i));
    for (std::uint16_t i = kWhileFull; i < kWhileFull + kAfter; ++i) expected.push_back(numbered(i));
    const can::TraceOpening opened = can::openTraceFile(path);
    ASSERT_NE(opened.reader, nullptr) << format << ": " << opened.error;
    const can::TraceReading read = can::readAll(*opened.reader);
    EXPECT_TRUE(read.ok()) << format << ": " << read.error;
    EXPECT_EQ(read.frames, expected) << format;
    ASSERT_EQ(said.size(), 2u) << format << "\n" << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("recording stops: File too large"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("recording resumes"), std::string::npos) << said[1];
    std::filesystem::remove(path);
  }
}

// Two slots' traces on one file, each fed by several threads at once.
TEST(FrameTrace, LinesOfManyThreadsAndSlotsStayWhole) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ostrel-trace-" + std::to_string(::getpid()) + ".log");
  std::filesystem::remove(path);
  constexpr int kThreads = 4;
  constexpr int kFramesEach = 1000;  // together less than a queue: nothing is dropped
  {
    std::vector<std::unique_ptr<FrameTrace>> traces;
    for (int slot = 0; slot < 2; ++slot) traces.push_back(FrameTrace::open(path));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kFramesEach; ++i)
          traces[static_cast<std::size_t>(i % 2)]->record(std::chrono::microseconds(t),
                                                          static_cast<std::uint8_t>(i % 2), kFrame);
      });
    for (std::thread& t : threads) t.join();
    for (const auto& trace : traces) {
      EXPECT_TRUE(trace->flush(kGuard));
      EXPECT_EQ(trace->counters().dropped, 0u);
    }
  }
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  const auto lines = splitLines(text);
  EXPECT_EQ(lines.size(), std::size_t{kThreads * kFramesEach});
  for (const std::string& l : lines) ASSERT_TRUE(isCandumpLine(l)) << l;
}

}  // namespace
}  // namespace ostrel::library
