// Faults of the simulated I/O device as a master sees them: CiA 301 EMCY frames (error code
// little-endian, error register, five manufacturer bytes) and the error register 0x1001.
#include <gtest/gtest.h>

#include "sim/tests/IoDeviceFixture.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;
using canopen::NmtCommand;
using canopen::SdoAbort;
using Frames = std::vector<std::string>;

TEST_F(IoDeviceTest, RaisedFaultsSendEmcySpacedByTheInhibitTimeAndStayUntilCleared) {
  boot();
  net.runUntil(5ms);
  device->raiseFault(0x4210, {0x01, 0x02, 0x03, 0x04, 0x05});
  // Reading the frame: 0x4210 goes out little-endian as 10 42, then the error register 09, then
  // the five bytes passed in.
  EXPECT_EQ(framesOn({"085"}), Frames{"085#1042090102030405"}) << "error register: generic + temperature";
  EXPECT_EQ(device->errorRegister(), 0x09);

  device->raiseFault(0x3120);  // within the 10 ms inhibit time of 0x1015: waits
  device->clearFault();
  EXPECT_EQ(upload(0x1001, 0).data, std::vector<std::uint8_t>{0x00}) << "cleared at once in the dictionary";
  // At 15 ms, 10 ms after the first EMCY, the held-back 0x3120 goes out with register 0x0D, even
  // though 0x1001 already reads 0. The error reset comes one inhibit time later.
  expectNextAt(15ms, {"085"}, {"085#20310D0000000000"});  // generic + temperature + voltage
  expectNextAt(25ms, {"085"}, {"085#0000000000000000"});  // error reset
}

TEST_F(IoDeviceTest, EveryOutputOnBySdoIsSwitchedOffAsOutputOverload) {
  boot();
  command(NmtCommand::Start);
  // Draining the wire here drops the frames from boot and start, so the comparison below sees only
  // the two downloads.
  net.takeWire();
  EXPECT_EQ(download(0x6200, 1, 0xFF, 1), SdoAbort::None);
  EXPECT_EQ(download(0x6200, 2, 0xFF, 1), SdoAbort::None);
  // The overload EMCY goes out before the confirmation of the second write, which completes
  // anyway.
  EXPECT_EQ(net.takeWire(), (Frames{"605#2F006201FF000000", "585#6000620100000000",  //
                                    "605#2F006202FF000000", "085#102303FFFF000000", "585#6000620200000000"}));
  EXPECT_EQ(device->channels().digitalOutputs(), 0u);
  EXPECT_EQ(upload(0x1001, 0).data, std::vector<std::uint8_t>{0x03}) << "generic + current";
}

TEST_F(IoDeviceTest, RpdoFaults) {
  struct Case {
    const char* name;
    const char* rpdo;
    Frames emcy;
    std::uint64_t outputs;
  };
  // Only the all-on word trips the overload, since 0x7FFF is kept as is. An RPDO shorter than its
  // two mapped bytes sends 0x8210 with register 0x11 and leaves the outputs at 0.
  const Case cases[] = {
      {"every output on", "205#FFFF", {"085#102303FFFF000000"}, 0x0000},
      {"all but one on", "205#FF7F", {}, 0x7FFF},
      {"a byte short of the mapping", "205#01", {"085#1082110000000000"}, 0x0000},
  };
  boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    command(NmtCommand::ResetNode);
    command(NmtCommand::Start);
    net.takeWire();
    inject(c.rpdo);
    EXPECT_EQ(framesOn({"085"}), c.emcy);
    EXPECT_EQ(device->channels().digitalOutputs(), c.outputs);
    // Without this wait, the next case's EMCY would still be inside the 10 ms inhibit time and
    // framesOn would find nothing.
    net.runFor(20ms);  // past the EMCY inhibit time
  }
}

TEST_F(IoDeviceTest, RpdoMissingItsDeadlineRaisesTimeoutEmcy) {
  boot();
  command(NmtCommand::Start);
  ASSERT_EQ(download(0x1400, 5, 100, 2), SdoAbort::None) << "RPDO1 event timer 100 ms";
  net.runUntil(50ms);
  inject("205#0100");
  // The 100 ms timer runs from the RPDO received at 50 ms, so the timeout EMCY 0x8250 is due at
  // 150 ms, and none goes out earlier.
  expectNextAt(150ms, {"085"}, {"085#5082110000000000"});
}

}  // namespace
}  // namespace ostrel::sim
