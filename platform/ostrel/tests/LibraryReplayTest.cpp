// A slot bound to replay:<trace> in virtual time: the monitor calls see the recorded node as they
// saw it live, at the recorded pace divided by the speed; what the slot sends is dropped and said
// once; a binding or trace that cannot be replayed leaves the slot without a bus, saying why.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "can/TraceFile.h"
#include "platform/ostrel/Testing.h"
#include "platform/ostrel/tests/PdoReading.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t kBusUnavailable = toCode(ResultCode::BusUnavailable);
constexpr std::uint8_t kPlantNode = 1;
constexpr std::uint16_t kDigitalInputs = 0x181;  // TPDO 1 of node 1

std::string lastError() {
  char text[512]{};
  EXPECT_EQ(Ostrel_LastErrorText(kSlot, text, sizeof text), kOk);
  return text;
}

class Replay : public VirtualSlot {
 protected:
  ~Replay() override {
    Ostrel_MasterShutdown(kSlot);
    Ostrel_SlotBind(kSlot, nullptr);
    for (const auto& path : files_) std::filesystem::remove_all(path);
  }
  std::string file(const char* extension) {
    files_.push_back(testFilePath(("-" + std::to_string(files_.size()) + extension).c_str()));
    std::filesystem::remove_all(files_.back());
    return files_.back();
  }
  std::string file(const char* extension, const std::string& content) {
    const std::string path = file(extension);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // The simulated network's devices driven by its plant master while the slot listens, traced live.
  void recordPlant(const std::string& path, canopen::Micros span) {
    ::setenv("OSTREL_TRACE", path.c_str(), 1);
    testing::useSimulatedDevices(true);
    ASSERT_EQ(start(), kOk);
    ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
    run(span);
    ASSERT_EQ(Ostrel_MasterShutdown(kSlot), kOk);  // the trace is written by then
    testing::useSimulatedDevices(false);
    ::unsetenv("OSTREL_TRACE");
  }
  std::uint16_t startReplaying(const std::string& binding) {
    EXPECT_EQ(Ostrel_SlotBind(kSlot, binding.c_str()), kOk);
    return start();
  }
  // What Eavesdrop does once a node is added: listen, and declare the node's PDOs.
  void watchAsEavesdrop(std::uint8_t node) {
    ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
    ASSERT_EQ(Ostrel_NodeAdd(kSlot, node, 2, 1, 200, kMode), kOk);
    const std::uint32_t inputs[]{0x60000108, 0x60000208};
    ASSERT_EQ(Ostrel_PdoInstall(kSlot, node, static_cast<std::uint16_t>(0x180 + node), 1, 1, 255, 0, 2, inputs, kMode),
              kOk);
  }
  // What a reading gave, as a frame on cobId in candump notation.
  static std::string candump(std::uint16_t cobId, const PdoReading& pdo) {
    return can::Frame::make(cobId, pdo.data)->toString();
  }

  std::vector<std::string> files_;
};

// The last frame of a COB-ID in the trace, in candump notation.
std::string lastRecorded(const std::string& path, std::uint16_t cobId) {
  const can::TraceOpening trace = can::openTraceFile(path);
  if (!trace.reader) {
    ADD_FAILURE() << trace.error;
    return "";
  }
  const can::TraceReading read = can::readAll(*trace.reader);
  EXPECT_TRUE(read.ok()) << read.error;
  std::string last;
  for (const can::RecordedFrame& r : read.frames)
    if (r.frame.id() == cobId) last = r.frame.toString();
  return last;
}

TEST_F(Replay, EavesdropOnARecordedTraceSeesTheNodeAsItWasLive) {
  for (const char* format : {".log", ".pcapng"}) {
    const std::string trace = file(format);
    recordPlant(trace, 3s);
    const std::string inputs = lastRecorded(trace, kDigitalInputs);
    ASSERT_FALSE(inputs.empty()) << format << ": the plant's node sent no TPDO 1";

    ASSERT_EQ(startReplaying("replay:" + trace), kOk) << lastError();
    watchAsEavesdrop(kPlantNode);
    run(4s);
    std::uint8_t state = 0;
    EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kPlantNode, &state, kMode), kOk) << format;
    EXPECT_EQ(state, 0x05) << format;  // operational, from its heartbeats
    std::uint8_t count = 0;
    std::uint16_t ids[OSTREL_PDO_IDS_MAX]{};
    ASSERT_EQ(Ostrel_TxPdoIdsGet(kSlot, kPlantNode, &count, ids, kMode), kOk);
    EXPECT_NE(std::find(ids, ids + count, kDigitalInputs), ids + count) << format;
    const PdoReading pdo = readPdo(kSlot, kDigitalInputs, kMode);
    EXPECT_EQ(pdo.result, kOk) << format;
    EXPECT_EQ(pdo.ready, 1) << format;
    EXPECT_EQ(candump(kDigitalInputs, pdo), inputs) << format;
    ASSERT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
  }
}

TEST_F(Replay, PlaysAtTheRecordedPaceDividedByTheSpeed) {
  // Recorded at wall-clock times: a heartbeat, 0.1 s later a TPDO, and another a second after that.
  const std::string trace = file(".log",
                                 "(1718000000.000000) slot0 703#05\n"
                                 "(1718000000.100000) slot0 183#01\n"
                                 "(1718000001.100000) slot0 183#02\n");
  struct Case {
    const char* speed;
    canopen::Micros after;
    const char* seen;
  };
  const Case cases[]{
      {"", 1090ms, "183#01"},           {"", 1110ms, "183#02"},         {",speed=1", 1110ms, "183#02"},
      {",speed=2", 540ms, "183#01"},    {",speed=2", 560ms, "183#02"},  {",speed=0.5", 2190ms, "183#01"},
      {",speed=0.5", 2210ms, "183#02"}, {",speed=10", 115ms, "183#02"},
  };
  testing::useSimulatedDevices(true);  // node 3 among them: a replayed bus must not get them
  for (const Case& c : cases) {
    ASSERT_EQ(startReplaying("replay:" + trace + c.speed), kOk) << lastError();
    ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
    ASSERT_EQ(Ostrel_NodeAdd(kSlot, 3, 2, 1, 200, kMode), kOk);
    const std::uint32_t mapping[]{0x60000108};
    ASSERT_EQ(Ostrel_PdoInstall(kSlot, 3, 0x183, 1, 1, 255, 0, 1, mapping, kMode), kOk);
    run(c.after);
    EXPECT_EQ(candump(0x183, readPdo(kSlot, 0x183, kMode)), c.seen) << c.speed << " after " << c.after.count() << " us";
    ASSERT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
  }
}

TEST_F(Replay, WhatTheSlotSendsIsDroppedAndSaidOnce) {
  const std::string trace = file(".log", "(0.000000) slot0 701#05\n");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(startReplaying("replay:" + trace), kOk);
  const std::uint8_t data[]{1, 2};
  EXPECT_EQ(Ostrel_PdoWrite(kSlot, 0x203, 0, 2, data, kMode), kOk);
  EXPECT_EQ(Ostrel_PdoWrite(kSlot, 0x203, 0, 2, data, kMode), kOk);
  run(10ms);
  ASSERT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
  std::istringstream said(::testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  for (std::string l; std::getline(said, l);)
    if (l.find("replay") != std::string::npos) lines.push_back(l);
  EXPECT_EQ(lines, std::vector<std::string>{"ostrel.library: replay: the bus only plays " + trace +
                                            "; frames sent are dropped"});
}

// The file is read as it plays: what is wrong with a record further on is found when the replay
// reaches it, after the frames before it have been played, and ends the replay there.
TEST_F(Replay, AMalformedRecordFurtherOnEndsTheReplayThereSayingWhy) {
  std::string text;
  constexpr int kGood = 3000;  // TPDO 1 of node 3 every millisecond, counting
  for (int k = 0; k < kGood; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "(%d.%06d) slot0 183#%02X\n", 10 + k / 1000, (k % 1000) * 1000, k % 256);
    text += line;
  }
  const std::string trace = file(".log", text + "(13.000000) slot0 183#0\n(13.001000) slot0 183#FF\n");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(startReplaying("replay:" + trace), kOk) << lastError();
  ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, 3, 2, 1, 200, kMode), kOk);
  const std::uint32_t mapping[]{0x60000108};
  ASSERT_EQ(Ostrel_PdoInstall(kSlot, 3, 0x183, 1, 1, 255, 0, 1, mapping, kMode), kOk);
  run(10s);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(candump(0x183, readPdo(kSlot, 0x183, kMode)), "183#B7");  // the last good one: 2999 % 256
  const std::string why = "slot 0's replay stops: " + trace + ":" + std::to_string(kGood + 1) +
                          ": '183#0' is not a CAN frame (ID#DATA, ID#R or ID#Rn, an 11-bit ID)";
  EXPECT_EQ(lastError(), "19: " + why);
  EXPECT_EQ(stderrText, "ostrel.library: " + why + "\n");
  ASSERT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
}

TEST_F(Replay, WhatCannotBeReplayedLeavesTheSlotWithoutABusSayingWhy) {
  const std::string good = file(".log", "(0.000000) slot0 701#05\n");
  const std::string fifo = file(".fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = file(".dir");
  std::filesystem::create_directory(folder);
  const std::string malformed = file(".log", "\n(0.000000) slot0 701#5\n(0.100000) slot0 701#05\n");
  const std::string truncated = file(".pcapng", std::string("\x0A\x0D\x0D\x0A\x1C\x00\x00\x00", 8));
  std::string ethernet(
      "\x0A\x0D\x0D\x0A\x1C\x00\x00\x00\x4D\x3C\x2B\x1A\x01\x00\x00\x00"
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x1C\x00\x00\x00"
      "\x01\x00\x00\x00\x14\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x14\x00\x00\x00",
      48);
  const std::string otherLinkType = file(".pcapng", ethernet);
  const std::string missing = file(".log");
  struct Case {
    std::string binding;
    std::string says;
  };
  const std::string noBus = "19: slot 0 has no bus (bound by --slot): ";
  const Case cases[]{
      {"replay:" + missing, noBus + "replay: " + missing + ": No such file or directory"},
      {"replay:" + folder, noBus + "replay: " + folder + ": a directory, not a trace file"},
      {"replay:" + fifo, noBus + "replay: " + fifo + ": a FIFO, not a trace file"},
      {"replay:" + malformed, noBus + "replay: " + malformed + ":2: '701#5' is not a CAN frame"},
      {"replay:" + truncated, noBus + "replay: " + truncated + ": at byte 0: truncated"},
      {"replay:" + otherLinkType, noBus + "replay: " + otherLinkType + ": at byte 28: link type 1"},
      {"replay:" + good + ",speed=0", noBus + "replay: " + good + ": speed '0' is not a number above 0"},
      {"replay:" + good + ",speed=-2", noBus + "replay: " + good + ": speed '-2' is not a number above 0"},
      {"replay:" + good + ",speed=fast", noBus + "replay: " + good + ": speed 'fast' is not a number above 0"},
      {"replay:" + good + ",speed=", noBus + "replay: " + good + ": speed '' is not a number above 0"},
      {"replay:", noBus + "replay: names no trace file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(startReplaying(c.binding), kBusUnavailable) << c.binding;
    EXPECT_TRUE(lastError().starts_with(c.says)) << c.binding << "\n  said: " << lastError();
  }
  EXPECT_EQ(startReplaying("replay:" + good + ",speed=2.5"), kOk) << lastError();
}

}  // namespace
}  // namespace ostrel::library::test
