// Trace files by what they are: either format found by its content (or a .pcapng name), and
// anything that is not a readable regular file refused at once, a FIFO without a writer included;
// opening reads no further than the first frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "can/PcapngWriter.h"
#include "can/TraceFile.h"

namespace ostrel::can {
namespace {

namespace fs = std::filesystem;

class TraceFiles : public ::testing::Test {
 protected:
  TraceFiles() : dir_(fs::temp_directory_path() / ("ostrel-tracefile-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~TraceFiles() override { fs::remove_all(dir_); }
  std::string write(const char* name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

// Every frame of the file, or why there are none.
TraceReading readTraceFile(const std::string& path) {
  TraceOpening opened = openTraceFile(path);
  if (!opened.reader) return {{}, opened.error};
  return readAll(*opened.reader);
}

TEST_F(TraceFiles, FindTheFormatByContentOrPcapngName) {
  PcapngWriter writer;
  const std::string pcapng = writer.frame(std::chrono::microseconds{7}, "slot0", *Frame::parse("181#01"));
  const std::vector<RecordedFrame> one{{std::chrono::microseconds{7}, *Frame::parse("181#01")}};
  for (const char* name : {"trace.pcapng", "trace.log", "trace"}) {
    const TraceReading r = readTraceFile(write(name, pcapng));
    ASSERT_TRUE(r.ok()) << name << ": " << r.error;
    EXPECT_EQ(r.frames, one) << name;
  }
  EXPECT_EQ(readTraceFile(write("trace.log", "(0.000007) slot0 181#01\n")).frames, one);
  // A trace that recorded nothing is refused in either format: a slot on it would wait in silence.
  for (const char* name : {"empty.pcapng", "empty.log"}) {
    const std::string path = write(name, name == std::string("empty.log") ? "\n  \n" : "");
    EXPECT_EQ(readTraceFile(path).error, path + ": holds no frames");
  }
  const TraceReading cut = readTraceFile(write("cut.pcapng", "\x0A\x0D"));
  EXPECT_NE(cut.error.find("cut.pcapng: at byte 0: truncated"), std::string::npos) << cut.error;
}

TEST_F(TraceFiles, OpenOnAFirstFrameAndFindWhatIsWrongFurtherOnWhenItIsReached) {
  const std::string path = write("later.log", "(0.000001) slot0 181#01\n(0.000002) slot0 181#0\n");
  const TraceOpening opened = openTraceFile(path);
  ASSERT_NE(opened.reader, nullptr) << opened.error;
  EXPECT_EQ(opened.reader->next(), (RecordedFrame{std::chrono::microseconds{1}, *Frame::parse("181#01")}));
  EXPECT_EQ(opened.reader->next(), std::nullopt);
  EXPECT_EQ(opened.reader->error(), path + ":2: '181#0' is not a CAN frame (ID#DATA, ID#R or ID#Rn, an 11-bit ID)");
  // One that goes wrong at its first record is refused when opened.
  const std::string first = write("first.log", "(0.000002) slot0 181#0\n(0.000001) slot0 181#01\n");
  EXPECT_EQ(openTraceFile(first).error,
            first + ":1: '181#0' is not a CAN frame (ID#DATA, ID#R or ID#Rn, an 11-bit ID)");
}

TEST_F(TraceFiles, RefuseWhatIsNotAReadableRegularFile) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string unreadable = write("unreadable.log", "(0.000001) slot0 181#01\n");
  fs::permissions(unreadable, fs::perms::none);
  struct Case {
    std::string path;
    const char* says;
  };
  std::vector<Case> cases{{dir_ / "missing.log", "No such file or directory"},
                          {dir_, "a directory, not a trace file"},
                          {fifo, "a FIFO, not a trace file"},
                          {"/dev/null", "a device, not a trace file"}};
  if (::geteuid() != 0) cases.push_back({unreadable, "Permission denied"});  // root reads it anyway
  for (const Case& c : cases) {
    const TraceReading r = readTraceFile(c.path);
    EXPECT_EQ(r.error, c.path + ": " + c.says);
    EXPECT_TRUE(r.frames.empty()) << c.path;
  }
}

}  // namespace
}  // namespace ostrel::can
