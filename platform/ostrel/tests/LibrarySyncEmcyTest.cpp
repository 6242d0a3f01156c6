// SYNC producers and EMCY messages through the C operations.
#include <algorithm>

#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }

class SyncEmcy : public VirtualSlot {
 protected:
  SyncEmcy() { EXPECT_EQ(start(), kOk); }
};

// The three parallel arrays Ostrel_SyncListGet fills, one entry per producer slot of the table.
struct SyncList {
  std::uint16_t cobIds[OSTREL_SYNC_TABLE], periods[OSTREL_SYNC_TABLE];
  std::uint32_t remaining[OSTREL_SYNC_TABLE];
};

SyncList syncList() {
  SyncList list;
  // These fill patterns show any entry the call skips: the tests expect unused entries to come
  // back as 0, not 0xEEEE.
  std::fill(std::begin(list.cobIds), std::end(list.cobIds), 0xEEEE);
  std::fill(std::begin(list.periods), std::end(list.periods), 0xEEEE);
  std::fill(std::begin(list.remaining), std::end(list.remaining), 0xEEEEEEEE);
  EXPECT_EQ(Ostrel_SyncListGet(kSlot, list.cobIds, list.periods, list.remaining, kMode), kOk);
  return list;
}

TEST_F(SyncEmcy, ACountedSyncLeavesTheTableWhenDoneAndEveryEntryIsWritten) {
  recordWire();
  // 0x80 sends every 100 ms three times, while 0x81 with count 0 keeps sending and stays in the
  // table; remaining shows 3 and 0.
  ASSERT_EQ(Ostrel_SyncSend(kSlot, 0x80, 100, 3, kMode), kOk);
  ASSERT_EQ(Ostrel_SyncSend(kSlot, 0x81, 1000, 0, kMode), kOk);
  SyncList list = syncList();
  EXPECT_EQ(std::vector<std::uint16_t>(list.cobIds, list.cobIds + 5),
            (std::vector<std::uint16_t>{0x80, 0x81, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint16_t>(list.periods, list.periods + 5),
            (std::vector<std::uint16_t>{100, 1000, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint32_t>(list.remaining, list.remaining + 5),
            (std::vector<std::uint32_t>{3, 0, 0, 0, 0}));

  run(250ms);  // SYNCs at 0, 100 and 200 ms
  list = syncList();
  // After its three SYNCs 0x80 leaves the table and 0x81 moves up to the first entry.
  EXPECT_EQ(std::vector<std::uint16_t>(list.cobIds, list.cobIds + 5), (std::vector<std::uint16_t>{0x81, 0, 0, 0, 0}));
  const auto wire = takeWire();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "080#"), 3);

  // 0x81 plus 0x82..0x85 make five producers, and a sixth COB-ID is refused with TableFull.
  for (std::uint16_t id = 0x82; id < 0x86; ++id) ASSERT_EQ(Ostrel_SyncSend(kSlot, id, 1000, 0, kMode), kOk);
  EXPECT_EQ(Ostrel_SyncSend(kSlot, 0x86, 1000, 0, kMode), code(ResultCode::TableFull));
}

// Pressing Send SYNC again: one producer per COB-ID, taking the new period and count.
TEST_F(SyncEmcy, ASyncSendOnACobIdInTheTableReplacesItsProducer) {
  recordWire();
  // Six presses on one COB-ID leave one producer. In 950 ms it sends ten SYNCs, at 0, 100, ... 900
  // ms, not sixty.
  for (int press = 0; press < 6; ++press) ASSERT_EQ(Ostrel_SyncSend(kSlot, 0x80, 100, 0, kMode), kOk) << press;
  run(950ms);  // SYNCs at 0, 100, ... 900 ms
  auto wire = takeWire();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "080#"), 10);
  SyncList list = syncList();
  EXPECT_EQ(std::vector<std::uint16_t>(list.cobIds, list.cobIds + 5), (std::vector<std::uint16_t>{0x80, 0, 0, 0, 0}));

  // Replacing restarts the producer: one SYNC at once and one at 30 ms uses up the count of 2,
  // after which the entry is gone and the first cobId reads 0.
  ASSERT_EQ(Ostrel_SyncSend(kSlot, 0x80, 30, 2, kMode), kOk);
  list = syncList();
  EXPECT_EQ(list.periods[0], 30);
  EXPECT_EQ(list.remaining[0], 2u);
  run(500ms);  // restarted: SYNCs at once and 30 ms later, then none
  wire = takeWire();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "080#"), 2);
  EXPECT_EQ(syncList().cobIds[0], 0);
}

TEST_F(SyncEmcy, EmcyReadGivesTheLastMessageAndHowManyCameSince) {
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, kNode, 2, 0, 200, kMode), kOk);
  std::uint8_t arrived = 0xEE, data[OSTREL_PDO_MAX]{};
  // Before any EMCY has arrived the read reports NothingReceived.
  EXPECT_EQ(Ostrel_EmcyRead(kSlot, kNode, &arrived, data, kMode), code(ResultCode::NothingReceived));
  send("083#1023010000000000");
  send("083#0000000102030405");
  run(1ms);
  // Two EMCYs on 0x083 give arrived 2 and the data of the later one. The next read gives arrived
  // 0, since the count restarts at each read.
  EXPECT_EQ(Ostrel_EmcyRead(kSlot, kNode, &arrived, data, kMode), kOk);
  EXPECT_EQ(arrived, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + 8), (std::vector<std::uint8_t>{0, 0, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Ostrel_EmcyRead(kSlot, kNode, &arrived, data, kMode), kOk);
  EXPECT_EQ(arrived, 0);

  // After the EMCY COB-ID moves to 0x93, the frame on 0x083 is no longer counted: arrived is 1 and
  // the data is that of 093, starting 0x11.
  ASSERT_EQ(Ostrel_EmcyIdSet(kSlot, kNode, 0x93, kMode), kOk);
  send("083#1023010000000000");
  send("093#1123010000000000");
  run(1ms);
  EXPECT_EQ(Ostrel_EmcyRead(kSlot, kNode, &arrived, data, kMode), kOk);
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(data[0], 0x11);
}

}  // namespace
}  // namespace ostrel::library::test
