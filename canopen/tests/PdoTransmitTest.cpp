/*
 * Checks when Tpdo sends on a simulated CAN network. Each test builds a Tpdo that maps one 16-bit
 * input, drives it by SYNC frames, remote requests, trigger calls and virtual time, and compares
 * the frames the device put on the wire. SYNC-driven types are attached to the SyncConsumer.
 * sent() leaves out the injected frames, and expectSentAt() pins a frame to an exact microsecond.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "canopen/SyncConsumer.h"
#include "canopen/Tpdo.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

using namespace std::chrono_literals;

// A device whose TPDOs map one 16-bit input (0x6401 sub 1); the value tells which step sampled it.
class PdoTransmitTest : public ::testing::Test {
 protected:
  PdoTransmitTest() { od.addUnsigned(0x6401, 1, DataType::Unsigned16, Access::ReadOnly, 0, true); }

  static PdoConfig config(std::uint8_t type, std::uint32_t cobId = 0x18A) {
    PdoConfig c;
    c.cobId = cobId;
    c.transmissionType = type;
    c.mapping = {{0x6401, 1, 16}};
    return c;
  }

  void input(std::uint16_t v) { od.setUnsigned(0x6401, 1, v); }
  void receive(const std::string& candump) {
    net.inject(*can::Frame::parse(candump));
    net.settle();
  }
  // Frames the device sent since the last call (injected frames left out).
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (std::string& f : net.takeWire())
      if (!f.starts_with("080#") && f.find("#R") == std::string::npos) out.push_back(std::move(f));
    return out;
  }
  // Checks that `frame` is the device's next frame and goes out exactly at `t`.
  void expectSentAt(Micros t, const std::string& frame) {
    // Running to 1 µs before t and then to t proves the frame is neither early nor late at
    // microsecond resolution.
    net.runUntil(t - 1us);
    EXPECT_EQ(sent(), std::vector<std::string>{}) << "before " << t.count() << " us";
    net.runUntil(t);
    EXPECT_EQ(sent(), std::vector<std::string>{frame}) << "at " << t.count() << " us";
  }

  LoopbackNetwork net;
  Engine& device = net.addEngine();
  ObjectDictionary od;
  SyncConsumer sync{device};
};

struct SyncCase {
  const char* name;
  std::uint8_t type;
  // When the SYNC frames carry a counter, the first transmission waits for the SYNC whose counter
  // equals this value.
  std::uint8_t syncStart;
  std::uint8_t counterOverflow;   // 0: SYNC frames without counter
  std::set<int> triggeredBefore;  // SYNC numbers before which the application raises an event
  int syncs;
  std::vector<std::string> expected;
};

TEST_F(PdoTransmitTest, SynchronousTypesCountSyncs) {
  // The payload is the SYNC number n. Type 3 sends at SYNCs 3, 6 and 9; type 240 sends at 240 (F0
  // 00) and 480 (0x1E0, E0 01) within 481 SYNCs. With counterOverflow 5 the counters run 1–5 and
  // wrap: syncStart 2 first sends at SYNC 2, then every third SYNC, 5 and 8. Without a counter the
  // start value is ignored. Types 252 to 255 send nothing in these runs, even when triggered.
  const std::vector<SyncCase> cases = {
      {"0 without event", 0, 0, 0, {}, 4, {}},
      {"0 after events", 0, 0, 0, {2, 5}, 6, {"18A#0200", "18A#0500"}},
      {"1", 1, 0, 0, {}, 3, {"18A#0100", "18A#0200", "18A#0300"}},
      {"3", 3, 0, 0, {}, 10, {"18A#0300", "18A#0600", "18A#0900"}},
      {"240", 240, 0, 0, {}, 481, {"18A#F000", "18A#E001"}},
      {"3 from counter 2", 3, 2, 5, {}, 10, {"18A#0200", "18A#0500", "18A#0800"}},
      {"1 from counter 4", 1, 4, 5, {}, 6, {"18A#0400", "18A#0500", "18A#0600"}},
      {"3, start value without counter", 3, 2, 0, {}, 6, {"18A#0300", "18A#0600"}},
      {"252", 252, 0, 0, {1}, 3, {}},
      {"253", 253, 0, 0, {1}, 3, {}},
      {"254", 254, 0, 0, {}, 3, {}},
      {"255", 255, 0, 0, {}, 3, {}},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdoConfig cfg = config(c.type);
    cfg.syncStart = c.syncStart;
    Tpdo tpdo(device, od, cfg);
    ASSERT_EQ(tpdo.status(), SdoAbort::None);
    sync.attach(tpdo);
    for (int n = 1; n <= c.syncs; ++n) {
      input(static_cast<std::uint16_t>(n));
      if (c.triggeredBefore.count(n) != 0) tpdo.trigger();
      char syncFrame[8] = "080#";
      if (c.counterOverflow != 0)
        std::snprintf(syncFrame, sizeof syncFrame, "080#%02X", (n - 1) % c.counterOverflow + 1);
      receive(syncFrame);
    }
    EXPECT_EQ(sent(), c.expected);
  }
}

struct RtrCase {
  const char* name;
  std::uint8_t type;
  std::uint32_t cobId;
  bool syncFirst;
  std::vector<std::string> expected;
};

TEST_F(PdoTransmitTest, RemoteRequestsAnsweredUnlessTheCobIdForbidsThem) {
  // Input 1 until the SYNC (if any), 2 when the request comes.
  const std::vector<RtrCase> cases = {
      {"253 sends current data", 253, 0x18A, false, {"18A#0200"}},
      {"252 sends the SYNC sample", 252, 0x18A, true, {"18A#0100"}},
      {"252 has nothing before a SYNC", 252, 0x18A, false, {}},
      {"255 sends current data", 255, 0x18A, false, {"18A#0200"}},
      {"1 sends current data", 1, 0x18A, false, {"18A#0200"}},
      {"253 with RTR forbidden", 253, 0x4000018A, false, {}},
      {"252 with RTR forbidden", 252, 0x4000018A, true, {}},
  };
  for (const RtrCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tpdo tpdo(device, od, config(c.type, c.cobId));
    sync.attach(tpdo);
    input(1);
    if (c.syncFirst) receive("080#");
    sent();  // the SYNC itself may make a type 1 PDO send; only the answer counts here
    input(2);
    receive("18A#R2");
    EXPECT_EQ(sent(), c.expected);
    EXPECT_EQ(tpdo.counters().rtrRefused, (c.cobId & PdoConfig::kNoRtr) != 0 ? 1u : 0u);
  }
}

TEST_F(PdoTransmitTest, InhibitTimeHoldsBackEventsAndSendsTheLatestDataWhenItEnds) {
  PdoConfig c = config(255);
  c.inhibitTime_100us = 50;  // 5 ms
  Tpdo tpdo(device, od, c);
  net.runUntil(10ms);

  input(1);
  // The first event is sent at once at 10 ms and opens the 5 ms inhibit window, which ends at 15
  // ms.
  tpdo.trigger();
  EXPECT_EQ(sent(), std::vector<std::string>{"18A#0100"});
  net.runUntil(11ms);
  input(2);
  tpdo.trigger();
  net.runUntil(12ms);
  input(3);
  tpdo.trigger();  // still inside the inhibit time: joins the held-back event
  // The held-back event goes out when the window ends at 10 + 5 = 15 ms, carrying the latest input
  // 3, not the 2 it was raised with.
  expectSentAt(15ms, "18A#0300");

  net.runUntil(17ms);
  input(4);
  tpdo.trigger();
  // The event at 17 ms falls inside the window opened at 15 ms, so it waits until 20 ms.
  expectSentAt(20ms, "18A#0400");
  net.runUntil(40ms);
  EXPECT_EQ(sent(), std::vector<std::string>{});
  // heldBack counts the events at 11 and 17 ms, because the one at 12 ms joined a held event; sent
  // counts the frames at 10, 15 and 20 ms.
  EXPECT_EQ(tpdo.counters().heldBack, 2u);
  EXPECT_EQ(tpdo.counters().sent, 3u);

  input(5);
  tpdo.trigger();  // long after the last transmission: at once
  EXPECT_EQ(sent(), std::vector<std::string>{"18A#0500"});
}

TEST_F(PdoTransmitTest, EventTimerSendsEveryPeriodAndRestartsWithEachTransmission) {
  PdoConfig c = config(254);
  c.eventTimer_ms = 10;
  Tpdo tpdo(device, od, c);
  input(7);
  // Type 254 driven only by its 10 ms timer: 50 frames, from 10 ms to 500 ms.
  for (int k = 1; k <= 50; ++k) expectSentAt(Micros{10ms} * k, "18A#0700");

  net.runUntil(505ms);
  input(8);
  tpdo.trigger();
  EXPECT_EQ(sent(), std::vector<std::string>{"18A#0800"});
  // The triggered frame at 505 ms restarts the timer, so the next periodic frame comes at 515 ms,
  // not 510 ms.
  expectSentAt(515ms, "18A#0800");
}

TEST_F(PdoTransmitTest, EventTimerRespectsTheInhibitTime) {
  PdoConfig c = config(255);
  c.eventTimer_ms = 10;
  c.inhibitTime_100us = 40;  // 4 ms
  Tpdo tpdo(device, od, c);
  net.runUntil(8ms);
  tpdo.trigger();
  EXPECT_EQ(sent(), std::vector<std::string>{"18A#0000"});
  expectSentAt(18ms, "18A#0000");  // restarted by the transmission at 8 ms, not at 10 ms
  net.runUntil(20ms);
  tpdo.trigger();
  expectSentAt(22ms, "18A#0000");  // held back until 18 + 4 ms
  // The transmission at 22 ms restarts the 10 ms timer, so the next frame is at 32 ms.
  expectSentAt(32ms, "18A#0000");
}

TEST_F(PdoTransmitTest, ChangeOfStateSendsOnlyDifferentData) {
  Tpdo tpdo(device, od, config(255));
  input(1);
  // The first call sends; a repeat with equal data sends nothing; a changed input sends again.
  tpdo.triggerOnChange();
  tpdo.triggerOnChange();
  input(2);
  tpdo.triggerOnChange();
  tpdo.triggerOnChange();
  EXPECT_EQ(sent(), (std::vector<std::string>{"18A#0100", "18A#0200"}));
}

TEST_F(PdoTransmitTest, NothingIsSentOutsideOperational) {
  // Five TPDOs of different types on distinct COB-IDs; only the type 0 and type 1 ones are
  // attached to SYNC.
  PdoConfig timed = config(254, 0x28A);
  timed.eventTimer_ms = 10;
  Tpdo cyclic(device, od, config(1, 0x18A));
  Tpdo acyclic(device, od, config(0, 0x38A));
  Tpdo event(device, od, config(255, 0x48A));
  Tpdo onRequest(device, od, config(253, 0x1CA));
  Tpdo periodic(device, od, timed);
  sync.attach(cyclic);
  sync.attach(acyclic);

  for (const NmtState state : {NmtState::PreOperational, NmtState::Stopped}) {
    SCOPED_TRACE(toString(state));
    device.setNmtState(state);
    acyclic.trigger();
    event.trigger();
    receive("080#");
    receive("1CA#R");
    // 35 ms covers three periods of the 10 ms timer, and the triggers, SYNC and request outside
    // Operational all yield nothing.
    net.runFor(35ms);
    EXPECT_EQ(sent(), std::vector<std::string>{});
  }

  device.setNmtState(NmtState::Operational);
  acyclic.trigger();
  event.trigger();
  receive("080#");
  receive("1CA#R");
  net.runUntil(net.now() + 10ms);
  // Expected order: the type 255 event at its trigger, the two SYNC types at the SYNC, the answer
  // to the remote request, then the periodic frame within 10 ms. The payloads are zero because the
  // input is never set.
  EXPECT_EQ(sent(), (std::vector<std::string>{"48A#0000", "18A#0000", "38A#0000", "1CA#0000", "28A#0000"}));
}

TEST_F(PdoTransmitTest, ListenOnlyEngineSendsNothing) {
  device.setListenOnly(true);
  Tpdo tpdo(device, od, config(1));
  sync.attach(tpdo);
  receive("080#");
  EXPECT_EQ(sent(), std::vector<std::string>{});
  EXPECT_EQ(tpdo.counters().sent, 0u);
  // The SYNC made the type 1 PDO try to send. The engine suppressed the frame, so the engine's
  // suppressed count rises while the PDO's sent count stays 0.
  EXPECT_EQ(device.counters().suppressed, 1u);
}

TEST_F(PdoTransmitTest, RefusedOrDisabledConfigurationSendsNothing) {
  od.addUnsigned(0x6300, 1, DataType::Unsigned8, Access::WriteOnly, 0, true);
  PdoConfig writeOnly = config(255);
  writeOnly.mapping = {{0x6300, 1, 8}};
  struct Case {
    const char* name;
    PdoConfig config;
    SdoAbort expected;
  };
  const std::vector<Case> cases = {
      {"reserved type 241", config(241), SdoAbort::InvalidValue},
      {"reserved type 251", config(251), SdoAbort::InvalidValue},
      {"29-bit COB-ID", config(255, 0x2000018A), SdoAbort::InvalidValue},
      {"restricted CAN-ID (NMT)", config(255, 0x000), SdoAbort::InvalidValue},
      {"write-only object", writeOnly, SdoAbort::NotMappable},
      {"not valid (bit 31)", config(255, 0x8000018A), SdoAbort::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tpdo tpdo(device, od, c.config);
    sync.attach(tpdo);
    EXPECT_EQ(tpdo.status(), c.expected);
    // Each case, including a valid configuration with bit 31 set, is disabled and answers neither
    // the trigger, the SYNC nor the request. The write-only object cannot be read into a TPDO.
    EXPECT_FALSE(tpdo.enabled());
    tpdo.trigger();
    receive("080#");
    receive("18A#R");
    EXPECT_EQ(sent(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace ostrel::canopen
