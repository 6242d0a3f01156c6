// OSTREL_TRACE: every frame a slot sends or receives, appended to the file as a candump log line,
// in virtual time for a virtual slot and in wall-clock time on a real-time bus; a trace that
// cannot be written costs the slot nothing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "can/PcapngReader.h"
#include "can/SimulatedBus.h"
#include "platform/ostrel/Testing.h"
#include "platform/ostrel/TracedBus.h"
#include "platform/ostrel/tests/TraceFifo.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

struct Line {
  double seconds;
  std::string slot, frame;
};

// A trace file of the test's own, named in OSTREL_TRACE while the test runs.
class TraceFile {
 public:
  TraceFile() : path_(testFilePath(".log")) {
    std::filesystem::remove(path_);
    ::setenv("OSTREL_TRACE", path_.c_str(), 1);
  }
  ~TraceFile() {
    ::unsetenv("OSTREL_TRACE");
    std::filesystem::remove(path_);
  }
  std::vector<Line> lines() const {
    static const std::regex candump(R"(\((\d+)\.(\d{6})\) (slot\d) ([0-9A-F]{3}#[0-9A-FR]*))");
    std::vector<Line> lines;
    std::ifstream in(path_);
    for (std::string text; std::getline(in, text);) {
      std::smatch m;
      EXPECT_TRUE(std::regex_match(text, m, candump)) << text;
      if (!m.empty()) lines.push_back({std::stod(m[1].str() + "." + m[2].str()), m[3], m[4]});
    }
    return lines;
  }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> framesOf(const std::vector<Line>& lines) {
  std::vector<std::string> frames;
  for (const Line& l : lines) frames.push_back(l.frame);
  return frames;
}

class Trace : public VirtualSlot {
 protected:
  TraceFile file_;
};

TEST_F(Trace, AVirtualSlotTracesItsFramesInVirtualTime) {
  ASSERT_EQ(start(0x20), kOk);  // boot-up
  run(1ms);
  send("183#0102");
  run(1s);
  const std::uint8_t data[]{1};
  ASSERT_EQ(Ostrel_PdoWrite(kSlot, 0x203, 0, 1, data, kMode), kOk);
  run(1ms);
  ASSERT_EQ(Ostrel_MasterShutdown(kSlot), kOk);  // what is still queued is written by then
  const auto lines = file_.lines();
  EXPECT_EQ(framesOf(lines), (std::vector<std::string>{"720#00", "183#0102", "203#01"}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].slot, "slot0");
  EXPECT_LT(lines[1].seconds, 0.002);
  EXPECT_GT(lines[2].seconds, 1.0);
  EXPECT_LT(lines[2].seconds, 1.003);
}

TEST(TracedBus, TracesFramesBothWaysInWallClockTime) {
  TraceFile file;
  auto trace = FrameTrace::fromEnvironment();
  ASSERT_TRUE(trace);
  can::SimulatedBus wire({.bitrate_bps = 0, .clock = can::SimulatedBus::Clock::Real});
  auto slotPort = wire.attach();
  auto otherPort = wire.attach();
  TracedBus traced(*slotPort, *trace, 4);
  struct : can::BusReceiver {
    void onFrame(const can::Frame& f) override { heard.push_back(f.toString()); }
    void onBusState(can::BusState) override {}
    std::vector<std::string> heard;
  } receiver;
  traced.setReceiver(&receiver);

  EXPECT_TRUE(traced.send(*can::Frame::parse("201#AA")));
  otherPort->send(*can::Frame::parse("181#BB"));
  traced.setReceiver(nullptr);
  otherPort->send(*can::Frame::parse("182#CC"));  // detached: neither heard nor traced
  ASSERT_TRUE(trace->flush(10s));

  EXPECT_EQ(receiver.heard, std::vector<std::string>{"181#BB"});
  const auto lines = file.lines();
  EXPECT_EQ(framesOf(lines), (std::vector<std::string>{"201#AA", "181#BB"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].slot, "slot4");
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(lines[0].seconds, now, 60.0);
}

// Slots of one process tracing to one pcapng file share its writer: one section, in which each
// slot is an interface named after it, so that the file reads as a whole.
TEST(FrameTrace, SlotsTracingToOnePcapngFileShareOneSection) {
  const std::filesystem::path path = testFilePath(".pcapng");
  std::filesystem::remove(path);
  ::setenv("OSTREL_TRACE", path.c_str(), 1);
  {
    const auto slot0 = FrameTrace::fromEnvironment();
    const auto slot5 = FrameTrace::fromEnvironment();
    ASSERT_TRUE(slot0 && slot5);
    slot0->record(1s, 0, *can::Frame::parse("181#01"));
    slot5->record(2s, 5, *can::Frame::parse("185#05"));
    slot0->record(3s, 0, *can::Frame::parse("701#R"));
    ASSERT_TRUE(slot0->flush(10s) && slot5->flush(10s));
  }
  ::unsetenv("OSTREL_TRACE");
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  const can::TraceReading read = can::parsePcapng(bytes, path);
  ASSERT_TRUE(read.ok()) << read.error;
  std::vector<std::string> frames;
  for (const can::RecordedFrame& r : read.frames) frames.push_back(r.frame.toString());
  EXPECT_EQ(frames, (std::vector<std::string>{"181#01", "185#05", "701#R"}));
  std::size_t sections = 0;
  for (std::size_t at = 0; (at = bytes.find(can::kPcapngMagic, at)) != std::string::npos; at += 4) ++sections;
  EXPECT_EQ(sections, 1u);
  EXPECT_NE(bytes.find("slot0"), std::string::npos);
  EXPECT_NE(bytes.find("slot5"), std::string::npos);
}

// OSTREL_TRACE naming a FIFO whose reader the test controls.
class TraceToFifo : public VirtualSlot {
 protected:
  TraceToFifo() { ::setenv("OSTREL_TRACE", fifo_.path().c_str(), 1); }
  ~TraceToFifo() override { ::unsetenv("OSTREL_TRACE"); }
  void SetUp() override {
    ASSERT_TRUE(fifo_.made());
    ::testing::internal::CaptureStderr();
  }
  // The trace's lines on standard error since the test began.
  static std::vector<std::string> complaints() {
    std::vector<std::string> found;
    std::istringstream text(::testing::internal::GetCapturedStderr());
    for (std::string l; std::getline(text, l);)
      if (l.starts_with("ostrel.library: frame trace")) found.push_back(l);
    return found;
  }

  TraceFifo fifo_;
};

TEST_F(TraceToFifo, WithNoReaderTheSlotStartsUntraced) {
  EXPECT_EQ(start(0x20), kOk);
  EXPECT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
  const auto said = complaints();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("no reader"), std::string::npos) << said[0];
}

TEST_F(TraceToFifo, AReaderThatNeverReadsHoldsUpNoSdoTransfer) {
  ASSERT_TRUE(fifo_.openReader());
  // The slot's own simulated devices: they stop with the slot, which this test shuts down.
  testing::useSimulatedDevices(true);
  ASSERT_EQ(start(), kOk);
  run(100ms);  // their boot-up
  // Twelve frames each: several times what the FIFO and the trace's queue hold together.
  constexpr std::string_view kName = "Ostrel IO 401 16DI 16DO 12AI 12AO";
  for (int i = 0; i < 2000; ++i) {
    std::uint32_t length = 0;
    std::uint8_t name[OSTREL_SDO_READ_MAX]{};
    ASSERT_EQ(Ostrel_SdoRead(kSlot, 1, 0x1008, 0, &length, name, kMode), kOk);
    ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(name), length), kName);
  }
  ASSERT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
  const auto said = complaints();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("dropped"), std::string::npos) << said[0];
  EXPECT_FALSE(fifo_.readAvailable().empty());
}

}  // namespace
}  // namespace ostrel::library::test
