// What the slot puts on a slow bus once it listens, and while a SYNC producer runs faster than
// the bus can carry its frames. Both found by the library fuzz target (fuzz/corpus/library/).
#include <algorithm>

#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint8_t kSlowest = 0;  // 10 kbit/s: an 8-byte frame takes about 13 ms, a SYNC about 5 ms

class SlowBus : public VirtualSlot {
 protected:
  SlowBus() { EXPECT_EQ(Ostrel_MasterInit(kSlot, port_, 0, kSlowest, kMode), kOk); }
};

// fuzz/corpus/library/queued-pdos-dropped-on-listening: frames the slot queued before it was told
// to listen must not go out afterwards (they did, for as long as the queue took to drain).
TEST_F(SlowBus, FramesQueuedBeforeListeningStayUnsent) {
  const std::uint8_t data[OSTREL_PDO_MAX]{1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Ostrel_PdoWrite(kSlot, 0x201, 0, 8, data, kMode), kOk);
  ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
  run(20ms);  // the frame on the wire when listening began
  recordWire();
  run(1s);
  EXPECT_EQ(takeWire(), std::vector<std::string>{});
}

// fuzz/corpus/library/sync-faster-than-the-bus-refused: a 1 ms SYNC period on a bus that needs
// 5 ms per SYNC frame would fill the slot's transmit queue; its own SDO requests would wait
// behind the SYNC frames until they time out, and the queued frames would keep the bus busy long
// after the slot is told to listen.
TEST_F(SlowBus, ASyncPeriodTheBusCannotCarryIsRefusedOrLeavesRoomForSdo) {
  addDevice(kNode);
  const std::uint16_t sync = Ostrel_SyncSend(kSlot, 0x80, 1, 0, kMode);
  if (sync != kOk) {
    EXPECT_EQ(sync, toCode(ResultCode::InvalidArgument));
    return;
  }
  run(300ms);
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX]{};
  EXPECT_EQ(Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, &length, data, kMode), kOk) << "the SYNC producer holds the bus";
  ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
  run(20ms);
  recordWire();
  run(1s);
  const auto wire = takeWire();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "080#"), 0);
}

// A listening slot refuses every SyncSend as a listening slot (14), a too short period included.
TEST_F(SlowBus, AListeningSlotSaysSoBeforeTheSyncPeriod) {
  EXPECT_EQ(Ostrel_SyncSend(kSlot, 0x80, 1, 0, kMode), toCode(ResultCode::InvalidArgument));
  ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
  EXPECT_EQ(Ostrel_SyncSend(kSlot, 0x80, 1, 0, kMode), toCode(ResultCode::ListenOnly));
}

}  // namespace
}  // namespace ostrel::library::test
