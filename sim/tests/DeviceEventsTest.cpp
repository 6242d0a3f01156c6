// The simulated I/O device's event hook: what a person following the device reads, in order.
#include <gtest/gtest.h>

#include "sim/tests/IoDeviceFixture.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;
using canopen::NmtCommand;
using Kind = DeviceEventKind;

TEST_F(IoDeviceTest, EventsTellBootStateSdoOutputsAndEmcyInWords) {
  device->boot();
  // Advancing to 7 ms before the NMT start is why every event after the first boot-up is expected
  // at 7 ms in the check below.
  net.runUntil(7ms);
  command(NmtCommand::Start);
  upload(0x1008, 0);
  download(0x6200, 1, 0x0F, 1);
  // Writing the read-only device type is refused, and the expected list shows that a refused write
  // still yields an SdoWrite event, with the abort text and code appended.
  download(0x1000, 0, 0, 4);
  download(0x6411, 1, 0xFFFF, 2);
  // The first two data bytes, 0A 00 read little-endian, give analog output 5 the value 10 at once,
  // because RPDO3 acts on arrival.
  inject("405#0A00000000000000");
  // With all sixteen digital outputs on, the device raises the output overload EMCY and switches
  // them off, so the next change recorded is 0x000F -> 0x0000 and never 0xFFFF.
  inject("205#FFFF");
  command(NmtCommand::ResetCommunication);

  const std::vector<std::pair<Kind, std::string>> expected = {
      {Kind::BootUp, "boot-up, heartbeat every 500 ms"},
      {Kind::NmtState, "now operational"},
      {Kind::SdoRead, "SDO read 0x1008 sub 0 (Manufacturer device name) = \"Ostrel IO 401 16DI 16DO 12AI 12AO\""},
      {Kind::SdoWrite, "SDO write 0x6200 sub 1 (Write output 8-bit: Write outputs 1 to 8) = 15 (0x0F)"},
      {Kind::OutputsChanged, "digital outputs 0x0000 -> 0x000F"},
      {Kind::SdoWrite,
       "SDO write 0x1000 sub 0 (Device type) = 0 (0x00000000) refused: attempt to write a read only object "
       "(0x06010002)"},
      {Kind::SdoWrite, "SDO write 0x6411 sub 1 (Write analog output 16-bit: Analog output 1) = -1 (0xFFFF)"},
      {Kind::OutputsChanged, "analog outputs 1 = -1"},
      {Kind::OutputsChanged, "analog outputs 5 = 10"},
      {Kind::Emcy, "0x2310 output overload, error register 0x03"},
      {Kind::OutputsChanged, "digital outputs 0x000F -> 0x0000"},
      {Kind::NmtState, "reset communication: objects 0x1000..0x1FFF back to their EDS values"},
      {Kind::BootUp, "boot-up, heartbeat every 500 ms"},
  };
  std::vector<std::pair<Kind, std::string>> told;
  for (const DeviceEvent& e : events) {
    told.emplace_back(e.kind, e.text);
    EXPECT_EQ(e.nodeId, kNode);
    // Checking told.size() == 1 separates the first boot-up, stamped 0 ms before any time ran,
    // from the second one after reset communication, which is stamped 7 ms like the rest.
    EXPECT_EQ(e.at, e.kind == Kind::BootUp && told.size() == 1 ? 0ms : 7ms) << e.text;
  }
  EXPECT_EQ(told, expected);
}

}  // namespace
}  // namespace ostrel::sim
