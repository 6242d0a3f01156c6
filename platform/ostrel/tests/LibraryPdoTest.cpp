// PDOs through the C operations: data held per COB-ID and fresh once, remote requests with the
// length the mapping declares, frames sent, and the COB-ID lists cut at the caller's ten.
#include "platform/ostrel/tests/PdoReading.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }

class Pdo : public VirtualSlot {
 protected:
  Pdo() { EXPECT_EQ(start(), kOk); }
  static PdoReading read(std::uint16_t cobId) { return readPdo(kSlot, cobId, kMode); }
};

TEST_F(Pdo, DataAreHeldPerCobIdAndFreshOnce) {
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, kNode, 2, 0, 200, kMode), kOk);
  EXPECT_EQ(read(0x183).result, code(ResultCode::NothingReceived));
  send("183#0102");
  send("190#03");  // declared for no node
  run(1ms);
  const PdoReading first = read(0x183);
  EXPECT_EQ(first.result, kOk);
  EXPECT_EQ(first.ready, 1);
  EXPECT_EQ(first.data, (std::vector<std::uint8_t>{1, 2}));
  const PdoReading again = read(0x183);
  EXPECT_EQ(again.ready, 0);
  EXPECT_EQ(again.data, first.data);
  EXPECT_EQ(read(0x190).result, code(ResultCode::NothingReceived));
}

TEST_F(Pdo, ARemoteRequestAsksForTheMappedLengthAndReturnsTheAnswer) {
  addDevice(kNode);
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode), kOk);  // the device goes operational
  const std::uint32_t entries[]{0x60000108, 0x60000210};
  ASSERT_EQ(Ostrel_PdoInstall(kSlot, kNode, 0x2A3, 1, 2, 255, 0, 2, entries, kMode), kOk);
  run(1ms);  // the NMT start
  recordWire();

  std::uint8_t length = 0, data[OSTREL_PDO_MAX]{};
  EXPECT_EQ(Ostrel_PdoRemote(kSlot, 0x183, &length, data, kMode), kOk);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(data[0], 0x5A);
  EXPECT_EQ(Ostrel_PdoRemote(kSlot, 0x183, &length, data, kMode), kOk);
  const canopen::Micros from = now();
  EXPECT_EQ(Ostrel_PdoRemote(kSlot, 0x2A3, &length, data, kMode), code(ResultCode::NoAnswer));
  EXPECT_GE(now() - from, 1s);  // the SDO timeout
  // A default PDO's mapping is unknown: the first request asks for 0 bytes, the next for the
  // length its answer had. The installed one maps 8 + 16 bits.
  std::vector<std::string> wire = takeWire();
  std::erase(wire, "703#05");  // the device's heartbeat
  EXPECT_EQ(wire, (std::vector<std::string>{"183#R", "183#5A", "183#R1", "183#5A", "2A3#R3"}));
}

TEST_F(Pdo, AWrittenPdoGoesOnTheWireAsGiven) {
  recordWire();
  const std::uint8_t data[]{1, 2, 3};
  EXPECT_EQ(Ostrel_PdoWrite(kSlot, 0x203, 0, 3, data, kMode), kOk);
  EXPECT_EQ(Ostrel_PdoWrite(kSlot, 0x303, 0, 0, nullptr, kMode), kOk);
  run(1ms);
  EXPECT_EQ(takeWire(), (std::vector<std::string>{"203#010203", "303#"}));
}

TEST_F(Pdo, TheListOfCobIdsIsCutAtTen) {
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, kNode, 2, 0, 200, kMode), kOk);  // 4 default transmit PDOs
  for (std::uint16_t n = 0; n < 8; ++n)
    ASSERT_EQ(Ostrel_PdoInstall(kSlot, kNode, static_cast<std::uint16_t>(0x1C0 + n), 1, 5, 255, 0, 0, nullptr, kMode),
              kOk);
  std::uint8_t count = 0;
  std::uint16_t ids[OSTREL_PDO_IDS_MAX + 2];
  std::fill(std::begin(ids), std::end(ids), 0xEEEE);
  EXPECT_EQ(Ostrel_TxPdoIdsGet(kSlot, kNode, &count, ids, kMode), kOk);
  EXPECT_EQ(count, OSTREL_PDO_IDS_MAX);
  EXPECT_EQ(ids[9], 0x1C5);
  EXPECT_EQ(ids[10], 0xEEEE);
  EXPECT_EQ(Ostrel_RxPdoIdsGet(kSlot, 9, &count, ids, kMode), code(ResultCode::NodeNotAdded));
}

}  // namespace
}  // namespace ostrel::library::test
