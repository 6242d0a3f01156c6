// The pcapng bytes of a trace, block by block, against the block layouts of the pcapng format and
// of LINKTYPE_CAN_SOCKETCAN (golden bytes written out by hand, little-endian blocks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "can/PcapngWriter.h"

namespace ostrel::can {
namespace {

using std::chrono::microseconds;

std::string hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// Section header: magic, length 52, byte-order magic, version 1.0, unknown section length,
// shb_userappl "Ostrel Console", end of options, length again.
// clang-format off
const std::string kSection =
    "0a0d0d0a" "34000000" "4d3c2b1a" "0100" "0000" "ffffffffffffffff"
    "0400" "0e00" "4f737472656c20436f6e736f6c65" "0000" "00000000" "34000000";
// Interface description: type 1, length 36, link type 227, reserved, no snapshot limit,
// if_name, end of options, length again.
std::string interface(const char* nameHex) {
  return std::string("01000000" "24000000" "e300" "0000" "00000000" "0200" "0500") + nameHex + "000000" +
         "00000000" "24000000";
}
// clang-format on
const std::string kSlot0 = interface("736c6f7430");
const std::string kSlot3 = interface("736c6f7433");

struct Step {
  microseconds at;
  const char* interface;
  const char* frame;  // candump notation
  std::string blocks;
};

TEST(PcapngWriter, WritesTheBlocksOfEachFrame) {
  // Enhanced packet: type 6, length 48, interface, timestamp high and low words in microseconds,
  // captured and original length 16, the SocketCAN frame, length again.
  // clang-format off
  const std::vector<Step> steps{
      {microseconds{1'000'002}, "slot0", "181#0102",
       kSection + kSlot0 + "06000000" "30000000" "00000000" "00000000" "42420f00" "10000000" "10000000"
                           "00000181" "02" "000000" "0102000000000000" "30000000"},
      {microseconds{0x1'0000'0005}, "slot0", "7FF#1122334455667788",
       "06000000" "30000000" "00000000" "01000000" "05000000" "10000000" "10000000"
       "000007ff" "08" "000000" "1122334455667788" "30000000"},
      // A new slot: its description, then its frames on interface 1. RTR: flag 0x40000000, the DLC asked.
      {microseconds{7}, "slot3", "701#R2",
       kSlot3 + "06000000" "30000000" "01000000" "00000000" "07000000" "10000000" "10000000"
                "40000701" "02" "000000" "0000000000000000" "30000000"},
      {microseconds{8}, "slot0", "000#",
       "06000000" "30000000" "00000000" "00000000" "08000000" "10000000" "10000000"
       "00000000" "00" "000000" "0000000000000000" "30000000"},
  };
  // clang-format on
  PcapngWriter writer;
  for (const Step& s : steps)
    EXPECT_EQ(hex(writer.frame(s.at, s.interface, *Frame::parse(s.frame))), s.blocks) << s.frame;
}

TEST(PcapngWriter, ARestartBeginsANewSectionThatDescribesItsInterfacesAgain) {
  PcapngWriter writer;
  writer.frame(microseconds{1}, "slot0", *Frame::parse("181#01"));
  writer.frame(microseconds{2}, "slot3", *Frame::parse("182#01"));
  writer.restart();
  const std::string again = hex(writer.frame(microseconds{3}, "slot3", *Frame::parse("183#01")));
  // slot3 is interface 0 of the new section.
  EXPECT_EQ(again.substr(0, kSection.size() + kSlot3.size()), kSection + kSlot3);
  EXPECT_EQ(again.substr(kSection.size() + kSlot3.size() + 16, 8), "00000000");
}

}  // namespace
}  // namespace ostrel::can
