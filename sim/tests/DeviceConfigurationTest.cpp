// SDO writes that reconfigure the simulated I/O device while it runs, the CiA 301 rules that refuse
// some of them, and the NMT resets that undo them.
#include <gtest/gtest.h>

#include "sim/tests/IoDeviceFixture.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;
using canopen::NmtCommand;
using canopen::SdoAbort;
using Frames = std::vector<std::string>;

// One SDO download and the abort code it must produce. what labels the expectation when it fails.
struct Write {
  const char* what;
  std::uint16_t index;
  std::uint8_t sub;
  std::uint64_t value;
  std::size_t size;
  SdoAbort expected;
};

class DeviceConfigurationTest : public IoDeviceTest {
 protected:
  // Writes run in list order, because earlier writes change what later ones may do. EXPECT lets
  // later writes run even after a mismatch.
  void writeAll(std::initializer_list<Write> writes) {
    for (const Write& w : writes) EXPECT_EQ(download(w.index, w.sub, w.value, w.size), w.expected) << w.what;
  }
};

TEST_F(DeviceConfigurationTest, HeartbeatPeriodFollowsSdoWritesUntilResetCommunication) {
  boot();
  net.runUntil(100ms);
  // The expedited request carries E803, which is 1000 in little-endian: a 1000 ms heartbeat
  // period.
  ASSERT_EQ(download(0x1017, 0, 1000, 2), SdoAbort::None);
  EXPECT_EQ(net.takeWire(), (Frames{"605#2B171000E8030000", "585#6017100000000000"}));
  // The write lands at about 100 ms, so heartbeats follow at 1100 ms and 2100 ms.
  for (const canopen::Micros at : {1100ms, 2100ms}) expectNextAt(at, {"705"}, {"705#7F"});

  net.runUntil(2200ms);
  // At about 2200 ms, reset communication brings back the EDS heartbeat period. The boot-up is
  // then followed by heartbeats 500 ms apart.
  command(NmtCommand::ResetCommunication);
  EXPECT_EQ(framesOn({"705"}), Frames{"705#00"});
  for (const canopen::Micros at : {2700ms, 3200ms}) expectNextAt(at, {"705"}, {"705#7F"});
}

TEST_F(DeviceConfigurationTest, PdoCommunicationParametersChangeByCia301Rules) {
  boot();
  command(NmtCommand::Start);
  // Per CiA 301, the COB-ID, inhibit time and SYNC start value only change while the PDO is
  // invalid. The PDO turns valid again on a new COB-ID.
  writeAll({
      {"COB-ID changed while valid", 0x1800, 1, 0x186, 4, SdoAbort::InvalidValue},
      {"29-bit COB-ID", 0x1800, 1, 0xA0000186, 4, SdoAbort::InvalidValue},
      {"inhibit time while valid", 0x1800, 3, 50, 2, SdoAbort::DeviceState},
      {"SYNC start value while valid", 0x1800, 6, 1, 1, SdoAbort::DeviceState},
      {"reserved transmission type", 0x1800, 2, 245, 1, SdoAbort::InvalidValue},
      {"RTR-only type for an RPDO", 0x1400, 2, 253, 1, SdoAbort::InvalidValue},
      {"invalidated", 0x1800, 1, 0x80000185, 4, SdoAbort::None},
      {"inhibit time while invalid", 0x1800, 3, 50, 2, SdoAbort::None},
      {"valid on the error-control COB-ID", 0x1800, 1, 0x705, 4, SdoAbort::InvalidValue},
      {"valid on a new COB-ID", 0x1800, 1, 0x186, 4, SdoAbort::None},
      {"synchronous while valid", 0x1800, 2, 1, 1, SdoAbort::None},
  });
  net.takeWire();

  // A remote request on the old COB-ID 0x185 goes unanswered.
  inject("185#R2");
  EXPECT_EQ(framesOn({"185", "186"}), Frames{"185#R2"}) << "nothing left on the old COB-ID";
  inject("186#R2");
  EXPECT_EQ(framesOn({"186"}), (Frames{"186#R2", "186#0100"}));
  net.runUntil(1600ms);
  // Transmission type 1 sends only after a SYNC, so the injected 080# produces the frame.
  EXPECT_EQ(framesOn({"186"}), Frames{}) << "an input change is no event for a synchronous PDO";
  inject("080#");
  EXPECT_EQ(framesOn({"186"}), Frames{"186#0200"});
}

TEST_F(DeviceConfigurationTest, PdoMappingChangesByTheCia301Procedure) {
  boot();
  command(NmtCommand::Start);
  // The mapping follows this order: invalidate the PDO, set the count to 0, write the entries, set
  // the count, then make the PDO valid again.
  writeAll({
      {"entry while the PDO is valid", 0x1A00, 1, 0x64010110, 4, SdoAbort::DeviceState},
      {"count while the PDO is valid", 0x1A00, 0, 1, 1, SdoAbort::DeviceState},
      {"TPDO1 invalidated", 0x1800, 1, 0x80000185, 4, SdoAbort::None},
      {"entry while the count is not 0", 0x1A00, 1, 0x64010110, 4, SdoAbort::DeviceState},
      {"count 0", 0x1A00, 0, 0, 1, SdoAbort::None},
      {"object that cannot be mapped", 0x1A00, 1, 0x10080008, 4, SdoAbort::NotMappable},
      {"entry longer than its object", 0x1A00, 1, 0x64010120, 4, SdoAbort::ParameterIncompatible},
      {"analog input 1", 0x1A00, 1, 0x64010110, 4, SdoAbort::None},
      {"error register", 0x1A00, 2, 0x10010008, 4, SdoAbort::None},
      {"digital outputs 1..8 read back", 0x1A00, 3, 0x62000108, 4, SdoAbort::None},
      {"more entries than the object has", 0x1A00, 0, 9, 1, SdoAbort::ValueTooHigh},
      {"count 3", 0x1A00, 0, 3, 1, SdoAbort::None},
      {"TPDO1 valid again", 0x1800, 1, 0x185, 4, SdoAbort::None},
      {"RPDO1 invalidated", 0x1400, 1, 0x80000205, 4, SdoAbort::None},
      {"RPDO1 count 0", 0x1600, 0, 0, 1, SdoAbort::None},
      {"an input cannot be received", 0x1600, 1, 0x60000108, 4, SdoAbort::NotMappable},
      {"RPDO2 invalidated", 0x1401, 1, 0x80000305, 4, SdoAbort::None},
      {"RPDO2 count 0", 0x1601, 0, 0, 1, SdoAbort::None},
      {"fifth analog output", 0x1601, 5, 0x64110510, 4, SdoAbort::None},
      {"five entries: 80 bits", 0x1601, 0, 5, 1, SdoAbort::PdoLengthExceeded},
  });
  net.takeWire();

  // TPDO1 now carries analog input 1, the error register and outputs 1..8, sent whenever they change.
  net.runUntil(350ms);
  // The first two bytes carry analog input 1, little-endian, followed by the error register and
  // outputs 1..8.
  EXPECT_EQ(framesOn({"185"}), (Frames{"185#00010000", "185#00020000", "185#00030000"}));
  device->raiseFault(0x5000);
  // The fault sets the error register, the third byte.
  EXPECT_EQ(framesOn({"185"}), Frames{"185#00030100"});
  net.runUntil(360ms);  // past the inhibit time
  ASSERT_EQ(download(0x6200, 1, 0x0F, 1), SdoAbort::None);
  // The outputs just written show up in the fourth byte.
  EXPECT_EQ(framesOn({"185"}), Frames{"185#0003010F"});
}

TEST_F(DeviceConfigurationTest, SyncAndEmcyCobIdsFollowSdoWrites) {
  boot();
  command(NmtCommand::Start);
  // Bit 30 would make the device produce SYNC, which it refuses. Moving SYNC to 0x081 makes 0x080
  // no longer trigger TPDO2.
  writeAll({
      {"SYNC produced by the device", 0x1005, 0, 0x40000080, 4, SdoAbort::InvalidValue},
      {"SYNC on 0x081", 0x1005, 0, 0x081, 4, SdoAbort::None},
  });
  inject("080#");
  EXPECT_EQ(framesOn({"285"}), Frames{});
  inject("081#");
  EXPECT_EQ(framesOn({"285"}), Frames{"285#0000000800100018"});

  writeAll({
      {"EMCY COB-ID changed while valid", 0x1014, 0, 0x95, 4, SdoAbort::InvalidValue},
      {"EMCY switched off", 0x1014, 0, 0x80000085, 4, SdoAbort::None},
  });
  // With bit 31 set, EMCY is switched off, so the fault sends nothing on either COB-ID.
  device->raiseFault(0x5000);
  EXPECT_EQ(framesOn({"085", "095"}), Frames{});
  writeAll({{"EMCY on 0x095", 0x1014, 0, 0x95, 4, SdoAbort::None}});
  device->raiseFault(0x5000);
  // The EMCY carries error code 0x5000, little-endian, then error register 01.
  EXPECT_EQ(framesOn({"085", "095"}), Frames{"095#0050010000000000"});
}

TEST_F(DeviceConfigurationTest, ResetsRestoreTheEdsValuesAndClearFaults) {
  struct Case {
    NmtCommand reset;
    const char* command;
    std::uint64_t outputsAfter;  // reset communication leaves the application objects alone
  };
  // Each reset runs on a freshly booted device. Reset communication keeps outputs 1..4 on, while
  // reset node clears them.
  for (const Case& c :
       {Case{NmtCommand::ResetCommunication, "000#8205", 0x0F}, Case{NmtCommand::ResetNode, "000#8105", 0}}) {
    SCOPED_TRACE(c.command);
    boot();
    command(NmtCommand::Start);
    writeAll(
        {{"outputs 1..4 on", 0x6200, 1, 0x0F, 1, SdoAbort::None}, {"no heartbeat", 0x1017, 0, 0, 2, SdoAbort::None}});
    device->raiseFault(0x5000);
    net.runFor(20ms);
    net.takeWire();

    // The time is taken before the command, so the first heartbeat is expected 500 ms after the
    // reset itself.
    const canopen::Micros resetAt = net.now();
    command(c.reset);
    // The NMT command frame is followed at once by the boot-up message.
    EXPECT_EQ(net.takeWire(), (Frames{c.command, "705#00"}));
    EXPECT_EQ(device->state(), canopen::NmtState::PreOperational);
    EXPECT_EQ(device->channels().digitalOutputs(), c.outputsAfter);
    // Both resets clear the fault raised before them.
    EXPECT_EQ(device->errorRegister(), 0);
    expectNextAt(resetAt + 500ms, {"705"}, {"705#7F"});
  }
}

}  // namespace
}  // namespace ostrel::sim
