/*
 * Checks the receive side of PDOs on a simulated CAN network. An Rpdo is built from a PdoConfig
 * against the fixture's dictionary and engine, frames are injected on the loopback network and
 * settled, and the mapped outputs are read back from the dictionary. Synchronous RPDOs are
 * attached to the SyncConsumer, and SYNC frames on 0x080 release their buffered data. Hooks and
 * counters report applications, length errors and event-timer timeouts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canopen/EmcyProducer.h"
#include "canopen/Rpdo.h"
#include "canopen/SyncConsumer.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

using namespace std::chrono_literals;

// A device with one RPDO on 0x20A mapping an 8-bit output and a 16-bit output (3 bytes).
class PdoReceiveTest : public ::testing::Test {
 protected:
  PdoReceiveTest() {
    od.addUnsigned(0x6200, 1, DataType::Unsigned8, Access::ReadWrite, 0, true);
    od.addUnsigned(0x6411, 1, DataType::Unsigned16, Access::ReadWrite, 0, true);
  }

  static PdoConfig config(std::uint8_t type, std::uint32_t cobId = 0x20A) {
    PdoConfig c;
    c.cobId = cobId;
    c.transmissionType = type;
    c.mapping = {{0x6200, 1, 8}, {0x6411, 1, 16}};
    return c;
  }

  // A frame from another node on the wire, delivered at the current virtual time.
  void receive(const char* candump) {
    // The candump text must parse to a frame; settle() delivers it without moving virtual time on.
    net.inject(*can::Frame::parse(candump));
    net.settle();
  }
  std::uint64_t out8() const { return *od.getUnsigned(0x6200, 1); }
  std::uint64_t out16() const { return *od.getUnsigned(0x6411, 1); }

  LoopbackNetwork net;
  // Taken from net, which is declared first, so the network exists before the engine reference is
  // bound.
  Engine& device = net.addEngine();
  ObjectDictionary od;
  SyncConsumer sync{device};
};

struct TypeCase {
  std::uint8_t type;
  bool appliedOnArrival;
};

TEST_F(PdoReceiveTest, EventTypesApplyAtOnceSynchronousTypesAtTheNextSync) {
  // Types 0, 1 and 240 wait for a SYNC, while 254 and 255 apply on arrival. The loop reuses one
  // device and SyncConsumer, resetting the outputs and building a fresh Rpdo each pass.
  for (const TypeCase c : {TypeCase{0, false}, {1, false}, {240, false}, {254, true}, {255, true}}) {
    SCOPED_TRACE(int{c.type});
    od.setUnsigned(0x6200, 1, 0);
    od.setUnsigned(0x6411, 1, 0);
    Rpdo rpdo(device, od, config(c.type));
    ASSERT_EQ(rpdo.status(), SdoAbort::None);
    sync.attach(rpdo);
    std::vector<Micros> applied;
    rpdo.setAppliedHook([&](Micros now) { applied.push_back(now); });

    const Micros arrival = net.now();
    receive("20A#113322");
    receive("20A#124433");  // a second frame before the SYNC: the latest one counts
    // Multi-byte values arrive low byte first, so "124433" gives out8 0x12 and out16 0x3344.
    EXPECT_EQ(out8(), c.appliedOnArrival ? 0x12u : 0u);
    EXPECT_EQ(out16(), c.appliedOnArrival ? 0x3344u : 0u);

    // Moving time on by 1 ms makes the SYNC time differ from the arrival time, so the check on
    // applied.back() tells the two kinds apart.
    net.runFor(1ms);
    receive("080#");
    EXPECT_EQ(out8(), 0x12u);
    EXPECT_EQ(out16(), 0x3344u);
    // Event types applied each of the two frames; synchronous types applied only the latest one,
    // once.
    EXPECT_EQ(applied.size(), c.appliedOnArrival ? 2u : 1u);
    EXPECT_EQ(applied.back(), c.appliedOnArrival ? arrival : net.now());

    receive("080#");  // nothing new received: nothing applied again
    EXPECT_EQ(rpdo.counters().applied, c.appliedOnArrival ? 2u : 1u);
  }
}

TEST_F(PdoReceiveTest, ShortFrameIsIgnoredAndReportedLongerFrameIsAccepted) {
  Rpdo rpdo(device, od, config(255));
  EmcyProducer emcy(device, defaultEmcyCobId(0x0A));
  // The hook sends an EMCY with kPdoLength and error register 0x10. It goes out on 0x08A for node
  // 0x0A, after the short frame itself.
  rpdo.setLengthErrorHook([&](std::uint8_t, Micros) { emcy.send(emcy::kPdoLength, 0x10); });
  // Empties the wire so the comparison below sees only this test's frames.
  net.takeWire();

  // Two bytes cannot fill the 24 mapped bits, so nothing is written and lengthErrors counts the
  // frame.
  receive("20A#1122");
  EXPECT_EQ(out8(), 0u);
  EXPECT_EQ(out16(), 0u);
  EXPECT_EQ(rpdo.counters().lengthErrors, 1u);
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"20A#1122", "08A#1082100000000000"}));

  // A four-byte frame is longer than the mapping needs: its first three bytes are applied (0x11,
  // then 0x3322) and the fourth is ignored.
  receive("20A#11223344");
  EXPECT_EQ(out8(), 0x11u);
  EXPECT_EQ(out16(), 0x3322u);
  EXPECT_EQ(rpdo.counters().applied, 1u);
}

TEST_F(PdoReceiveTest, NothingIsProcessedOutsideOperational) {
  for (const NmtState state : {NmtState::PreOperational, NmtState::Stopped}) {
    SCOPED_TRACE(toString(state));
    od.setUnsigned(0x6200, 1, 0);
    Rpdo immediate(device, od, config(255, 0x20A));
    Rpdo synchronous(device, od, config(1, 0x30A));
    sync.attach(synchronous);

    device.setNmtState(state);
    receive("20A#010000");
    receive("30A#020000");
    receive("080#");
    EXPECT_EQ(out8(), 0u);
    // The immediate RPDO counts its dropped frame in notOperational; the synchronous one applies
    // nothing at the SYNC either.
    EXPECT_EQ(immediate.counters().notOperational, 1u);

    // Received while Operational, but the node left Operational before the SYNC.
    device.setNmtState(NmtState::Operational);
    receive("30A#030000");
    device.setNmtState(state);
    receive("080#");
    // A SYNC outside Operational does not apply data taken in while Operational. The SYNC after
    // the return shows that data was dropped, not kept.
    EXPECT_EQ(out8(), 0u);

    device.setNmtState(NmtState::Operational);
    receive("080#");
    EXPECT_EQ(out8(), 0u);
    receive("20A#040000");
    EXPECT_EQ(out8(), 4u);
  }
}

TEST_F(PdoReceiveTest, ListenOnlyEngineStillReceives) {
  device.setListenOnly(true);
  Rpdo rpdo(device, od, config(1));
  sync.attach(rpdo);
  // Listen-only does not block reception: the frame is buffered and applied at the SYNC.
  receive("20A#050600");
  receive("080#");
  EXPECT_EQ(out8(), 5u);
  EXPECT_EQ(out16(), 6u);
}

TEST_F(PdoReceiveTest, RemoteRequestOnTheCobIdIsNotData) {
  Rpdo rpdo(device, od, config(255));
  // A remote frame with DLC 3 on the RPDO's COB-ID has the right length but is neither applied nor
  // counted as a length error.
  receive("20A#R3");
  EXPECT_EQ(rpdo.counters().applied + rpdo.counters().lengthErrors, 0u);
}

TEST_F(PdoReceiveTest, EventTimerReportsAMissedDeadlineOnceUntilTheNextFrame) {
  PdoConfig c = config(255);
  c.eventTimer_ms = 100;
  Rpdo rpdo(device, od, c);
  std::vector<Micros> timeouts;
  rpdo.setTimeoutHook([&](Micros now) { timeouts.push_back(now); });

  net.runUntil(500ms);  // monitoring starts with the first frame
  EXPECT_TRUE(timeouts.empty());

  // Frames at 500, 560, 650 and 749 ms each restart the 100 ms deadline, so the first miss falls
  // at 749 + 100 = 849 ms, not a microsecond earlier.
  for (const Micros t : {Micros{500ms}, Micros{560ms}, Micros{650ms}, Micros{749ms}}) {
    net.runUntil(t);
    receive("20A#000000");
  }
  net.runUntil(849ms - 1us);
  EXPECT_TRUE(timeouts.empty());
  net.runUntil(849ms);
  EXPECT_EQ(timeouts, std::vector<Micros>{849ms});

  // After the miss nothing more is reported up to 2 s, rather than every 100 ms. The frame at 2 s
  // re-arms the timer, giving the second report at 2100 ms.
  net.runUntil(2s);
  EXPECT_EQ(timeouts.size(), 1u);
  receive("20A#000000");
  net.runUntil(2100ms);
  EXPECT_EQ(timeouts, (std::vector<Micros>{849ms, 2100ms}));
  EXPECT_EQ(rpdo.counters().timeouts, 2u);
}

struct ConfigCase {
  const char* name;
  PdoConfig config;
  SdoAbort expected;
};

TEST_F(PdoReceiveTest, RefusedOrDisabledConfigurationReceivesNothing) {
  // 0x6200 has no sub 2, so appending it makes the mapping unmappable.
  PdoConfig unmappable = config(255);
  unmappable.mapping.push_back({0x6200, 2, 8});
  const std::vector<ConfigCase> cases = {
      {"type 252 is transmit-only", config(252), SdoAbort::InvalidValue},
      {"type 253 is transmit-only", config(253), SdoAbort::InvalidValue},
      {"reserved type 241", config(241), SdoAbort::InvalidValue},
      {"29-bit COB-ID", config(255, 0x2000020A), SdoAbort::InvalidValue},
      {"identifier above 11 bits", config(255, 0x0000220A), SdoAbort::InvalidValue},
      {"restricted CAN-ID (NMT error control)", config(255, 0x70A), SdoAbort::InvalidValue},
      {"unmappable entry", unmappable, SdoAbort::NotMappable},
      {"not valid (bit 31)", config(255, 0x8000020A), SdoAbort::None},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rpdo rpdo(device, od, c.config);
    EXPECT_EQ(rpdo.status(), c.expected);
    // Every case leaves the RPDO disabled. That includes bit 31, which passes as a valid setting
    // but switches the PDO off, so the frame on 0x20A is not applied.
    EXPECT_FALSE(rpdo.enabled());
    receive("20A#070000");
    EXPECT_EQ(out8(), 0u);
  }
}

TEST_F(PdoReceiveTest, ReconfiguringMovesToTheNewCobId) {
  Rpdo rpdo(device, od, config(255, 0x20A));
  // Bit 30 in the new COB-ID still allows receiving. After configure(), 0x20A is no longer heard
  // and 0x301 is.
  ASSERT_EQ(rpdo.configure(config(255, 0x40000301)), SdoAbort::None);
  receive("20A#010000");
  EXPECT_EQ(out8(), 0u);
  receive("301#020000");
  EXPECT_EQ(out8(), 2u);
}

}  // namespace
}  // namespace ostrel::canopen
