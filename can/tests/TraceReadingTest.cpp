// Reading traces back: the candump log lines and the pcapng blocks the frame trace writes, in
// file order with their time stamps, and every malformed input refused with its place named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "can/CandumpLog.h"
#include "can/PcapngReader.h"
#include "can/PcapngWriter.h"

namespace ostrel::can {
namespace {

using std::chrono::microseconds;

// Pairs a time in microseconds with a frame given in candump text, the form the expectations below
// are written in; every text passed here is a valid frame.
RecordedFrame recorded(std::int64_t micros, const char* candump) {
  return {microseconds{micros}, *Frame::parse(candump)};
}

// The input mixes what the reader must accept: a blank line to skip, a tab and doubled spaces
// between fields, a CRLF ending, any interface name, a zero time stamp, a remote frame, an empty
// data field, and a last line with no newline.
TEST(CandumpLog, ReadsTheLinesTheTraceWrites) {
  const std::string text =
      "(1718000000.000001) slot0 181#0102\n"
      "\n"
      "(1718000000.250000)\tslot3  701#R\r\n"
      "(0.000000) can0 7FF#1122334455667788\n"
      "(1718000001.999999) slot0 000#";  // the last line may lack its newline
  // The name given only prefixes error messages. Seconds and the six micro digits combine as
  // seconds * 1'000'000 + micros, so (1718000001.999999) becomes 1718000001999999 microseconds.
  const TraceReading r = parseCandumpLog(text, "t.log");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.frames,
            (std::vector<RecordedFrame>{recorded(1718000000000001, "181#0102"), recorded(1718000000250000, "701#R"),
                                        recorded(0, "7FF#1122334455667788"), recorded(1718000001999999, "000#")}));
}

// Each bad line is placed third, after a good line and a blank one and before another good line.
// This checks that blank lines are counted in the line number, that a failure returns no frames at
// all, not even the good one before it, and that the message names the line.
TEST(CandumpLog, RefusesAMalformedLineByItsNumber) {
  struct Case {
    const char* line;
    const char* says;
  };
  // A time stamp must be non-negative, have exactly six fraction digits and stay within range. The
  // frame is held to classic 11-bit identifiers, so 800 and an eight-digit identifier fail, and to
  // whole data bytes, so three hex digits fail.
  const Case cases[]{
      {"(1.000000) slot0", "not '(seconds.micros) interface ID#DATA'"},
      {"181#01", "not '(seconds.micros) interface ID#DATA'"},
      {"(1.000000) slot0 181#01 T", "more than"},
      {"1.000000 slot0 181#01", "'1.000000' is not a time stamp"},
      {"(1.00000) slot0 181#01", "not a time stamp"},
      {"(1.0000001) slot0 181#01", "not a time stamp"},
      {"(-1.000000) slot0 181#01", "not a time stamp"},
      {"(1.-00001) slot0 181#01", "not a time stamp"},
      {"(99999999999999.000000) slot0 181#01", "not a time stamp"},
      {"(1.000000) slot0 800#01", "'800#01' is not a CAN frame"},
      {"(1.000000) slot0 181#010", "is not a CAN frame"},
      {"(1.000000) slot0 12345678#01", "is not a CAN frame"},
      // Quoted short and printable: a file cannot flood the terminal or send it escape sequences.
      {"(1.000000) slot0 181#\x1b]0;owned\x07", "'181#\\x1B]0;owned\\x07' is not a CAN frame"},
  };
  for (const Case& c : cases) {
    // The good line after the bad one shows that the reader stops at the first bad line; it does
    // not skip it and go on.
    const std::string text = std::string("(0.000000) slot0 181#00\n\n") + c.line + "\n(2.000000) slot0 181#00\n";
    const TraceReading r = parseCandumpLog(text, "t.log");
    EXPECT_TRUE(r.frames.empty()) << c.line;
    EXPECT_TRUE(r.error.starts_with("t.log:3: ")) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.line << " -> " << r.error;
  }
  // A long bad word is quoted only as far as '181#' and 36 more characters, then '...', so the
  // message stays short whatever the file holds.
  const std::string longWord(2'000, '0');
  const TraceReading r = parseCandumpLog("(1.000000) slot0 181#" + longWord + "\n", "t.log");
  EXPECT_TRUE(r.error.starts_with("t.log:1: '181#" + longWord.substr(0, 36) + "...' is not a CAN frame")) << r.error;
  // A line that long is no frame, and is not read to its end.
  const std::string endless(1'000'000, '0');
  EXPECT_EQ(parseCandumpLog("(1.000000) slot0 181#00\n(1.000000) slot0 181#" + endless, "t.log").error,
            "t.log:2: a line of more than 4096 bytes");
}

// Frames go through the writer and back across three interfaces, including a remote frame with a
// length and an empty one. The slot names are written but are not part of what is compared; only
// time and frame must come back, in file order.
TEST(PcapngReader, ReadsBackWhatTheWriterWrites) {
  const std::vector<std::pair<const char*, RecordedFrame>> written{
      {"slot0", recorded(1718000000000001, "181#0102")},
      {"slot3", recorded(1718000000000002, "701#R2")},
      {"slot0", recorded(1718000000500000, "7FF#1122334455667788")},
      {"slot1", recorded(0, "000#")},
  };
  PcapngWriter writer;
  std::string file;
  for (const auto& [slot, r] : written) file += writer.frame(r.at, slot, r.frame);
  // Because of restart, the next frame begins a new section, so the reader must accept a section
  // header in the middle of the file.
  writer.restart();  // a second section, as a restarted trace appends
  file += writer.frame(microseconds{5}, "slot3", *Frame::parse("183#AA"));

  const TraceReading r = parsePcapng(file, "t.pcapng");
  ASSERT_TRUE(r.ok()) << r.error;
  std::vector<RecordedFrame> expected;
  for (const auto& w : written) expected.push_back(w.second);
  expected.push_back(recorded(5, "183#AA"));
  EXPECT_EQ(r.frames, expected);
}

// A section written on a big-endian host, with nanosecond timestamps (if_tsresol 9), a block of a
// type this reader skips, and a frame captured without its padding bytes.
TEST(PcapngReader, ReadsBigEndianSectionsTimeResolutionsAndSkipsOtherBlocks) {
  // clang-format off
  const std::string bytes = std::string(
      // section header, no options
      "\x0A\x0D\x0D\x0A" "\x00\x00\x00\x1C" "\x1A\x2B\x3C\x4D" "\x00\x01\x00\x00"
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "\x00\x00\x00\x1C"
      // interface description: link type 227, if_tsresol 9
      "\x00\x00\x00\x01" "\x00\x00\x00\x20" "\x00\xE3\x00\x00" "\x00\x00\x00\x00"
      "\x00\x09\x00\x01" "\x09\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x20"
      // a name resolution block (type 4): skipped
      "\x00\x00\x00\x04" "\x00\x00\x00\x10" "\x00\x00\x00\x00" "\x00\x00\x00\x10"
      // packet: interface 0, 3 000 000 000 ns, 10 bytes captured: 181#0102
      "\x00\x00\x00\x06" "\x00\x00\x00\x2C" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\xB2\xD0\x5E\x00"
      "\x00\x00\x00\x0A" "\x00\x00\x00\x0A" "\x00\x00\x01\x81" "\x02\x00\x00\x00" "\x01\x02\x00\x00"
      "\x00\x00\x00\x2C",
      28 + 32 + 16 + 44);
  // The byte-order magic of the section header, in big-endian order, tells the reader to swap the
  // fields that follow. With if_tsresol 9 the packet's 3 000 000 000 ticks are nanoseconds, which
  // gives 3 000 000 microseconds.
  const TraceReading r = parsePcapng(bytes, "be.pcapng");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.frames, std::vector<RecordedFrame>{recorded(3'000'000, "181#0102")});
}

// Starts from one valid file and changes a few bytes at offsets counted from the file start or
// from its packet block, so each case trips a single check.
TEST(PcapngReader, RefusesWhatIsNotAClassicCanCaptureNamingTheByteOffset) {
  PcapngWriter writer;
  const std::string good = writer.frame(microseconds{1}, "slot0", *Frame::parse("181#0102"));
  // The writer's packet block for this two-byte frame is the file's last 48 bytes, so packet is
  // the file offset where that block starts.
  const std::size_t packet = good.size() - 48;  // the packet block after the headers
  // Overwrites bytes in a copy of the good file, starting at `at`; the file keeps its length.
  const auto changed = [&](std::size_t at, std::string_view bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // clang-format on
  struct Case {
    const char* what;
    std::string bytes;
    std::string says;
  };
  // Truncation is reported at the offset of the block that is cut: the packet block in the first
  // case, the section header in the second. The length 49 is refused because pcapng blocks are
  // whole 32-bit words. The last case reports "too large" rather than "truncated", so the length
  // cap is checked before the bytes are read.
  const Case cases[]{
      {"cut short", good.substr(0, good.size() - 1), "at byte " + std::to_string(packet) + ": truncated"},
      {"only a few bytes", good.substr(0, 6), "at byte 0: truncated"},
      {"not pcapng", "(0.000000) slot0 181#00\n", "not a pcapng file"},
      {"no byte-order magic", changed(8, "\x01\x02\x03\x04"), "byte-order magic"},
      {"another link type", changed(52 + 8, "\x01\x00"), "link type 1"},
      {"an odd block length", changed(packet + 4, "\x31"), "a block length of 49"},
      {"lengths that differ", changed(good.size() - 4, "\x2C"), "two lengths differ"},
      {"an undescribed interface", changed(packet + 8, "\x01"), "interface 1, which is not described"},
      {"an extended frame", changed(packet + 28, "\x80"), "extended"},
      {"an error frame", changed(packet + 28, "\x20"), "extended, error"},
      {"a CAN FD length", changed(packet + 32, "\x0C"), "CAN FD"},
      {"a CAN FD frame of 2 bytes (its FDF flag)", changed(packet + 33, "\x04"), "CAN FD"},
      {"too short for SocketCAN", changed(packet + 20, "\x04"), "not a SocketCAN frame"},
      {"a 29-bit identifier without the flag", changed(packet + 30, "\x08"), "not an 11-bit identifier"},
      {"a block too large to hold", changed(packet + 4, std::string("\x04\x00\x00\x01", 4)),
       "at byte " + std::to_string(packet) + ": a block of 16777220 bytes, more than 16777216 are read"},
  };
  // Any refusal yields no frames, and every message starts with the file name given.
  for (const Case& c : cases) {
    const TraceReading r = parsePcapng(c.bytes, "t.pcapng");
    EXPECT_TRUE(r.frames.empty()) << c.what;
    EXPECT_TRUE(r.error.starts_with("t.pcapng: ")) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << " -> " << r.error;
  }
}

}  // namespace
}  // namespace ostrel::can
