// The simulated I/O device on the wire: boot-up and heartbeat, SDO uploads, TPDOs on input change,
// SYNC and RTR, RPDOs into the outputs. Frames are checked against CiA 301/401 layouts.
#include <gtest/gtest.h>

#include "sim/tests/IoDeviceFixture.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;
using canopen::NmtCommand;
using canopen::NmtState;
using canopen::SdoAbort;
using Frames = std::vector<std::string>;

TEST_F(IoDeviceTest, BootsThenHeartbeatsAtTheEdsPeriodWithoutPdosBeforeStart) {
  device->boot();
  net.settle();
  // clang-format off
  EXPECT_EQ(net.takeWire(), Frames{"705#00"});
  // The inputs change meanwhile: nothing but heartbeats goes out.
  for (const canopen::Micros due : {500ms, 1000ms, 1500ms}) expectNextAt(due, {""}, {"705#7F"});
  EXPECT_EQ(device->state(), NmtState::PreOperational);
}

TEST_F(IoDeviceTest, SdoUploadsOfTheNameSegmentedAndTheDeviceTypeExpedited) {
  boot();
  const Upload name = upload(0x1008, 0);
  ASSERT_EQ(name.abort, SdoAbort::None);
  EXPECT_EQ(std::string(name.data.begin(), name.data.end()), "Ostrel IO 401 16DI 16DO 12AI 12AO");
  // Initiate answered with size indicated (0x41, 33 bytes), then seven bytes a segment with the
  // toggle bit alternating; the last carries 5 bytes (n = 2) and c = 1.
  EXPECT_EQ(net.takeWire(), (Frames{"605#4008100000000000", "585#4108100021000000",
                                    "605#6000000000000000", "585#004F737472656C20",
                                    "605#7000000000000000", "585#10494F2034303120",
                                    "605#6000000000000000", "585#0031364449203136",
                                    "605#7000000000000000", "585#10444F2031324149",
                                    "605#6000000000000000", "585#05203132414F0000"}));
  // clang-format on

  const Upload type = upload(0x1000, 0);
  ASSERT_EQ(type.abort, SdoAbort::None);
  EXPECT_EQ(net.takeWire(), (Frames{"605#4000100000000000", "585#4300100091010F00"}));
}

TEST_F(IoDeviceTest, Tpdo1SendsOnStartAndOnceOnEveryInputChange) {
  boot();
  net.runUntil(10ms);
  command(NmtCommand::Start);
  EXPECT_EQ(framesOn({"185", "285", "385", "485"}), Frames{"185#0100"}) << "entering Operational";

  // Digital inputs: a walking bit moving every 1500 ms from boot. TPDO1: type 255, no event timer,
  // so each step is one frame and nothing repeats it in between.
  struct Due {
    canopen::Micros at;
    const char* frame;
  };
  for (const Due& d : {Due{1500ms, "185#0200"}, Due{3000ms, "185#0400"}, Due{4500ms, "185#0800"}})
    expectNextAt(d.at, {"185"}, {d.frame});
  EXPECT_EQ(device->channels().digitalInputs(), 0x0008u);
}

TEST_F(IoDeviceTest, SynchronousTpdosFollowSync) {
  boot();
  inject("080#");
  EXPECT_EQ(framesOn({"285", "385", "485"}), Frames{}) << "pre-operational";
  EXPECT_FALSE(deviceEngine.hears(0x080)) << "a SYNC costs a device that is not operational nothing";
  command(NmtCommand::Start);
  EXPECT_TRUE(deviceEngine.hears(0x080));

  // Analog inputs rise 0x0100 every 100 ms, channel n starting 0x0800 * (n - 1) higher. TPDO2
  // (type 1) sends inputs 1..4 at every SYNC, TPDO3 (type 0) inputs 5..8 at a SYNC after a change,
  // TPDO4 (253) never on SYNC.
  net.runUntil(350ms);
  inject("080#");
  EXPECT_EQ(framesOn({"285", "385", "485"}), (Frames{"285#0003000B0013001B", "385#0023002B0033003B"}));
  net.runUntil(360ms);
  inject("080#");
  EXPECT_EQ(framesOn({"285", "385", "485"}), Frames{"285#0003000B0013001B"}) << "no change since the last SYNC";
  net.runUntil(450ms);
  inject("080#");
  EXPECT_EQ(framesOn({"285", "385", "485"}), (Frames{"285#0004000C0014001C", "385#0024002C0034003C"}));
  command(NmtCommand::EnterPreOperational);
  EXPECT_FALSE(deviceEngine.hears(0x080));
}

TEST_F(IoDeviceTest, RemoteRequestsAnsweredWhereTheCobIdAllowsIt) {
  boot();
  inject("185#R2");
  EXPECT_EQ(framesOn({"185"}), Frames{"185#R2"}) << "pre-operational: no answer";
  command(NmtCommand::Start);
  net.takeWire();

  struct Case {
    const char* request;
    Frames expected;
  };
  const Case cases[] = {
      {"185#R2", {"185#R2", "185#0100"}},              // TPDO1, digital inputs
      {"285#R8", {"285#R8"}},                          // TPDO2: COB-ID bit 30, no RTR
      {"385#R8", {"385#R8"}},                          // TPDO3: likewise
      {"485#R8", {"485#R8", "485#0040004800500058"}},  // TPDO4 (253): analog inputs 9..12
  };
  for (const Case& c : cases) {
    inject(c.request);
    EXPECT_EQ(net.takeWire(), c.expected) << c.request;
  }
}

TEST_F(IoDeviceTest, RpdosSetTheOutputsAtOnceOrAtSync) {
  boot();
  inject("205#3412");
  EXPECT_EQ(device->channels().digitalOutputs(), 0u) << "pre-operational";
  command(NmtCommand::Start);

  inject("205#3412");  // RPDO1 (255): outputs 1..8 = 0x34, 9..16 = 0x12
  EXPECT_EQ(device->channels().digitalOutputs(), 0x1234u);
  EXPECT_EQ(device->dictionary().getUnsigned(0x6200, 1), 0x34u);
  EXPECT_EQ(device->dictionary().getUnsigned(0x6200, 2), 0x12u);

  inject("305#01000200FFFF0080");  // RPDO2 (type 1): analog outputs 1..4, taken at the next SYNC
  inject("405#0A00000000000000");  // RPDO3 (255): analog outputs 5..8, at once
  EXPECT_EQ(device->channels().analogOutput(1), 0);
  EXPECT_EQ(device->channels().analogOutput(5), 10);
  inject("080#");
  EXPECT_EQ(device->channels().analogOutput(1), 1);
  EXPECT_EQ(device->channels().analogOutput(2), 2);
  EXPECT_EQ(device->channels().analogOutput(3), -1);
  EXPECT_EQ(device->channels().analogOutput(4), -32768);
}

}  // namespace
}  // namespace ostrel::sim
