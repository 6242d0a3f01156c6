/*
 * Tests SYNC production and consumption on a loopback network that joins a master and a device
 * engine. Producer tests move time with net.runUntil, net.runFor or master.advance and read what
 * was sent from the wire as "COB#data" strings. Consumer tests inject parsed frames, settle the
 * network, and then read what the attached observers recorded. The last tests attach a Tpdo and an
 * Rpdo to a consumer, so a received SYNC drives PDO sending and applying.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canopen/PdoConfig.h"
#include "canopen/Rpdo.h"
#include "canopen/SyncConsumer.h"
#include "canopen/SyncProducer.h"
#include "canopen/Tpdo.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

using namespace std::chrono_literals;

// Records each onSync call's counter and time in arrival order, so a test can compare the whole
// sequence an observer saw.
struct CounterLog final : SyncObserver {
  void onSync(std::uint8_t counter, Micros now) override {
    counters.push_back(counter);
    times.push_back(now);
  }
  // Held as int, so expectations compare against plain int lists such as {0, 0x2A}.
  std::vector<int> counters;
  std::vector<Micros> times;
};

class SyncTest : public ::testing::Test {
 protected:
  // A count of 0 sends without end in these tests; an overflow of 0 sends SYNCs with no counter
  // byte ("080#").
  static SyncProducer::Config every(Micros period, std::uint32_t count = 0, std::uint8_t overflow = 0) {
    return {kDefaultSyncCobId, period, count, overflow};
  }

  LoopbackNetwork net;
  // Both engines come from net, so net must stay declared before them: members are built in
  // declaration order.
  Engine& master = net.addEngine();
  Engine& device = net.addEngine();
};

TEST_F(SyncTest, ProducerSendsAtExactMultiplesOfThePeriodFromItsStart) {
  constexpr Micros kStart = 700us;
  constexpr Micros kPeriod = 1333us;
  net.runUntil(kStart);
  SyncProducer producer(master, every(kPeriod));
  ASSERT_EQ(producer.start(), SyncProducer::Error::None);
  // The first SYNC leaves at the start itself (k = 0); each later one is checked 1 us before its
  // time for an early frame, then at its time.
  for (std::size_t k = 0; k < 5000; ++k) {
    const Micros due = kStart + kPeriod * static_cast<std::int64_t>(k);
    if (k > 0) {
      net.runUntil(due - 1us);
      ASSERT_EQ(net.wire().size(), k) << "early frame " << k;
    }
    net.runUntil(due);
    ASSERT_EQ(net.wire().size(), k + 1) << "frame " << k << " missing at " << due.count() << " us";
  }
  EXPECT_EQ(net.wire().back(), "080#");
}

TEST_F(SyncTest, LateExecutorCausesNoDriftAndNoBurst) {
  SyncProducer producer(master, every(10ms));
  ASSERT_EQ(producer.start(), SyncProducer::Error::None);
  // Serving at 0 ms sends the first SYNC and arms the next at 10 ms.
  master.advance(0ms);
  EXPECT_EQ(master.nextDeadline(), 10ms);
  master.advance(13ms);  // 3 ms late
  EXPECT_EQ(master.nextDeadline(), 20ms);
  master.advance(57ms);  // those at 20, 30 and 40 ms missed; the one at 50 ms goes late, then the grid
  // The next deadline stays on the 10 ms grid counted from the start, not from the late call at 57
  // ms.
  EXPECT_EQ(master.nextDeadline(), 60ms);
  EXPECT_EQ(producer.sent(), 3u);
  EXPECT_EQ(net.wire().size(), 3u);
  // Late: the SYNCs of 10 and 50 ms, 3 and 7 ms after their time; skipped: 20, 30 and 40 ms.
  EXPECT_EQ(producer.late(), 2u);
  EXPECT_EQ(producer.skipped(), 3u);
}

// A SYNC is late when it leaves more than a tenth of a period after its own time; the periods it
// jumped over count as skipped, never as late too.
TEST_F(SyncTest, LateAndSkippedPeriodsAreEachCountedOnce) {
  struct Case {
    Micros servedAt;  // the executor's call after the SYNC at 0 ms
    std::uint64_t late;
    std::uint64_t skipped;
  };
  // Traced: at 11 ms the SYNC is exactly a tenth late, so not late; at 11001 us it is late; at 20
  // ms the 10 ms SYNC is skipped and the 20 ms one is on time; at 25 ms one is skipped and the 20
  // ms one is 5 ms late; at 99 ms the eight from 10 to 80 ms are skipped and the 90 ms one is
  // late.
  for (const Case c : {Case{10ms, 0, 0}, Case{11ms, 0, 0}, Case{11001us, 1, 0}, Case{20ms, 0, 1}, Case{20500us, 0, 1},
                       Case{25ms, 1, 1}, Case{99ms, 1, 8}}) {
    // Each case builds a fresh producer on the same master, so its start is read from master.now()
    // rather than taken as 0.
    SyncProducer producer(master, every(10ms));
    ASSERT_EQ(producer.start(), SyncProducer::Error::None);
    const Micros start = master.now();
    master.advance(start);
    master.advance(start + c.servedAt);
    // One call sends at most one SYNC, however many periods it passed: the one at the start plus
    // one.
    EXPECT_EQ(producer.sent(), 2u) << c.servedAt.count();
    EXPECT_EQ(producer.late(), c.late) << c.servedAt.count();
    EXPECT_EQ(producer.skipped(), c.skipped) << c.servedAt.count();
  }
}

TEST_F(SyncTest, ProducerStopsAfterCountAndRestarts) {
  SyncProducer producer(master, every(5ms, 3));
  ASSERT_EQ(producer.start(), SyncProducer::Error::None);
  EXPECT_EQ(producer.remaining(), 3u);
  // Reaching 0 ms sends the first of the three; the SYNCs at 5 and 10 ms use up the rest.
  net.runUntil(0ms);
  EXPECT_EQ(producer.remaining(), 2u);
  net.runUntil(10ms);
  EXPECT_EQ(producer.remaining(), 0u);
  EXPECT_FALSE(producer.running());
  net.runUntil(1s);
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"080#", "080#", "080#"}));

  // Restarting resets remaining to the configured count, so three more frames follow.
  ASSERT_EQ(producer.start(), SyncProducer::Error::None);
  EXPECT_TRUE(producer.running());
  net.runUntil(2s);
  EXPECT_EQ(net.takeWire().size(), 3u);
}

TEST_F(SyncTest, CounterRunsFromOneToTheOverflowValue) {
  struct Case {
    std::uint8_t overflow;
    std::vector<std::string> frames;
  };
  // With an overflow the counter runs from 1 up to that value and then wraps to 1.
  const std::vector<Case> cases = {
      {0, {"080#", "080#", "080#", "080#"}},
      {2, {"080#01", "080#02", "080#01", "080#02"}},
      {3, {"080#01", "080#02", "080#03", "080#01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.overflow});
    SyncProducer producer(master, every(1ms, 4, c.overflow));
    ASSERT_EQ(producer.start(), SyncProducer::Error::None);
    net.runFor(10ms);
    EXPECT_EQ(net.takeWire(), c.frames);
  }
  // 240 is the largest overflow accepted; frame index 239 carries 240 (F0), and the next wraps to
  // 01.
  SyncProducer longest(master, every(1ms, 242, 240));
  ASSERT_EQ(longest.start(), SyncProducer::Error::None);
  net.runFor(1s);
  const auto wire = net.takeWire();
  ASSERT_EQ(wire.size(), 242u);
  EXPECT_EQ(wire[238], "080#EF");
  EXPECT_EQ(wire[239], "080#F0");
  EXPECT_EQ(wire[240], "080#01");
}

TEST_F(SyncTest, TwoProducersOnOneEngineKeepTheirOwnCadence) {
  SyncProducer a(master, every(10ms));
  SyncProducer b(master, {0x085, 15ms, 0, 2});
  ASSERT_EQ(a.start(), SyncProducer::Error::None);
  net.runUntil(1ms);
  ASSERT_EQ(b.start(), SyncProducer::Error::None);
  // a sends at 0, 10, 20 and 30 ms; b, started at 1 ms, sends at 1, 16 and 31 ms with its counter
  // wrapping after 2.
  net.runUntil(35ms);
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"080#", "085#01", "080#", "085#02", "080#", "080#", "085#01"}));
}

TEST_F(SyncTest, InvalidConfigurationIsRefusedAndSendsNothing) {
  struct Case {
    const char* name;
    SyncProducer::Config config;
    SyncProducer::Error expected;
  };
  // check() and start() give the same error; a refused producer stays stopped and puts nothing on
  // the wire.
  const std::vector<Case> cases = {
      {"period 0", every(0us), SyncProducer::Error::InvalidPeriod},
      {"negative period", every(-1ms), SyncProducer::Error::InvalidPeriod},
      {"COB-ID 0x800", {0x800, 1ms, 0, 0}, SyncProducer::Error::InvalidCobId},
      {"overflow 1", every(1ms, 0, 1), SyncProducer::Error::InvalidCounterOverflow},
      {"overflow 241", every(1ms, 0, 241), SyncProducer::Error::InvalidCounterOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SyncProducer::check(c.config), c.expected);
    SyncProducer producer(master, c.config);
    EXPECT_EQ(producer.start(), c.expected);
    EXPECT_FALSE(producer.running());
    net.runFor(10ms);
    EXPECT_TRUE(net.wire().empty());
  }
}

// SYNCs at 0 and 10 ms go out; none goes out while the engine is stopped. The one at 40 ms carries
// 03, so the counter does not advance while stopped.
TEST_F(SyncTest, NothingIsSentWhileStopped) {
  SyncProducer producer(master, every(10ms, 0, 5));
  ASSERT_EQ(producer.start(), SyncProducer::Error::None);
  net.runUntil(10ms);
  master.setNmtState(NmtState::Stopped);
  net.runUntil(30ms);
  master.setNmtState(NmtState::Operational);
  net.runUntil(40ms);
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"080#01", "080#02", "080#03"}));
}

TEST_F(SyncTest, ConsumerTellsObserversTheCounterOnItsCobId) {
  SyncConsumer consumer(device, 0x085);
  CounterLog first;
  CounterLog second;
  consumer.attach(first);
  consumer.attach(second);
  // A SYNC carries no data or the counter alone: longer frames are not SYNCs to act on.
  for (const char* f : {"080#07", "085#", "085#R", "085#2A", "085#0300", "085#0102030405060708"})
    net.inject(*can::Frame::parse(f));
  net.settle();
  EXPECT_EQ(first.counters, (std::vector<int>{0, 0x2A}));
  EXPECT_EQ(second.counters, first.counters);
  EXPECT_EQ(consumer.received(), 2u);
  EXPECT_EQ(consumer.lengthErrors(), 2u);

  // After detach, first hears nothing more; setCobId takes effect for the next frame.
  consumer.detach(first);
  consumer.setCobId(0x080);
  net.inject(*can::Frame::parse("080#09"));
  net.settle();
  EXPECT_EQ(first.counters.size(), 2u);
  EXPECT_EQ(second.counters.back(), 9);
}

TEST_F(SyncTest, ObserverAndConsumerMayBeDestroyedInEitherOrder) {
  CounterLog survivor;
  {
    SyncConsumer consumer(device);
    consumer.attach(survivor);
    {
      // shortLived is destroyed while still attached; the next SYNC reaches survivor alone.
      CounterLog shortLived;
      consumer.attach(shortLived);
    }
    net.inject(*can::Frame::parse("080#"));
    net.settle();
    EXPECT_EQ(survivor.counters.size(), 1u);
  }
  SyncConsumer other(device);
  other.attach(survivor);  // was left attached to nothing when the first consumer went away
  net.inject(*can::Frame::parse("080#"));
  net.settle();
  EXPECT_EQ(survivor.counters.size(), 2u);
}

TEST_F(SyncTest, ProducingEngineHearsItsOwnSync) {
  // A master that produces SYNC and also runs a synchronous TPDO of its own.
  ObjectDictionary od;
  od.addUnsigned(0x2000, 0, DataType::Unsigned8, Access::ReadOnly, 0x55, true);
  // Transmission type 1 sends the mapped 0x55 on every SYNC.
  const PdoConfig cyclic{.cobId = 0x181, .transmissionType = 1, .mapping = {{0x2000, 0, 8}}};
  SyncConsumer ownSync(master);
  Tpdo tpdo(master, od, cyclic);
  ownSync.attach(tpdo);
  CounterLog log;
  ownSync.attach(log);

  // SYNCs at 0 and 10 ms, counters 1 and 2; the master's own consumer hears each one and its TPDO
  // follows right after it.
  SyncProducer producer(master, every(10ms, 2, 4));
  ASSERT_EQ(producer.start(), SyncProducer::Error::None);
  net.runUntil(50ms);
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"080#01", "181#55", "080#02", "181#55"}));
  EXPECT_EQ(log.counters, (std::vector<int>{1, 2}));
  EXPECT_EQ(log.times, (std::vector<Micros>{0ms, 10ms}));
}

TEST_F(SyncTest, AConsumerThatStopsListeningHearsNoSyncAndItsPdosStartAfresh) {
  // A device with an RPDO applied at SYNC and a TPDO sent every second SYNC.
  ObjectDictionary od;
  od.addUnsigned(0x6200, 1, DataType::Unsigned8, Access::ReadWrite, 0, true);
  od.addUnsigned(0x6000, 1, DataType::Unsigned8, Access::ReadOnly, 0x77, true);
  const PdoConfig received{.cobId = 0x205, .transmissionType = 1, .mapping = {{0x6200, 1, 8}}};
  // The RPDO with type 1 applies its data at the next SYNC; the TPDO with type 2 sends on every
  // second SYNC.
  const PdoConfig everySecond{.cobId = 0x185, .transmissionType = 2, .mapping = {{0x6000, 1, 8}}};
  SyncConsumer consumer(device);
  Rpdo rpdo(device, od, received);
  Tpdo tpdo(device, od, everySecond);
  consumer.attach(rpdo);
  consumer.attach(tpdo);
  device.setNmtState(NmtState::Operational);
  const auto deliver = [&](const char* frame) {
    net.inject(*can::Frame::parse(frame));
    net.settle();
  };

  deliver("080#");    // the TPDO's first of two
  deliver("205#42");  // waits for the next SYNC
  consumer.setListening(false);
  EXPECT_FALSE(device.hears(kDefaultSyncCobId)) << "a SYNC must not reach the device's engine at all";
  deliver("080#");
  EXPECT_EQ(consumer.received(), 1u);
  // Empties the wire of the injected frames so the later checks see only new traffic.
  net.takeWire();

  consumer.setListening(true);
  EXPECT_TRUE(device.hears(kDefaultSyncCobId));
  deliver("080#");
  // The pending 0x42 was dropped when listening stopped, so this SYNC leaves the entry at 0.
  EXPECT_EQ(*od.getUnsigned(0x6200, 1), 0u) << "data that waited when listening stopped are not applied later";
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"080#"})) << "counting starts afresh";
  deliver("080#");
  EXPECT_EQ(net.takeWire(), (std::vector<std::string>{"080#", "185#77"}));
  EXPECT_EQ(net.awaitingReply(), std::vector<std::string>{}) << "nothing answers a PDO";

  // A COB-ID set while not listening is subscribed only when listening resumes, and the old one is
  // no longer heard.
  consumer.setListening(false);
  consumer.setCobId(0x081);  // a new COB-ID is taken, and heard only once listening again
  EXPECT_FALSE(device.hears(0x081));
  consumer.setListening(true);
  EXPECT_TRUE(device.hears(0x081));
  EXPECT_FALSE(device.hears(kDefaultSyncCobId));
}

}  // namespace
}  // namespace ostrel::canopen
