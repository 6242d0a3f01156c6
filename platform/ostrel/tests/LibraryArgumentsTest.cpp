// Every C operation refuses what it cannot take before touching the slot: a table of refused
// arguments (each with its code), run against a stopped slot, where calls whose arguments pass
// end as NotStarted (or NoRequest outside a handler).
#include <functional>

#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

// One row of the table: what names the case in a failed expectation, call makes the C call and
// returns its raw 16-bit code, and expected is compared with that code through toCode.
struct Case {
  const char* what;
  // A std::function, so that each row's lambda can capture the fixture's buffers and the test's
  // locals by reference. It runs only inside the loop, while all of them are alive.
  std::function<std::uint16_t()> call;
  ResultCode expected;
};

// Adds zeroed buffers to VirtualSlot that give every pointer argument a real target, so that a row
// is refused only for the argument it names and not for a stray null.
class Arguments : public VirtualSlot {
 protected:
  // Passed as b wherever a row needs a data buffer. Its 64 bytes are more than the 53, the largest
  // length any row names.
  std::uint8_t bytes_[64]{};
  // Holds TxPdoIdsGet's COB-ID list and SyncListGet's first two arrays.
  std::uint16_t words_[16]{};
  // SyncListGet's third array, passed only in the row expected to reach NotStarted, since the
  // refused row passes null there.
  std::uint32_t longs_[8]{};
  // Single out-parameters for counts, lengths, states and COB-IDs, so that only the pointer a row
  // leaves null is missing.
  std::uint8_t byte_ = 0;
  std::uint16_t word_ = 0;
  std::uint32_t long_ = 0;
  // 65 zero entries, so the PdoInstall row with 65 entries points at a real array of that length
  // and its InvalidLength comes from the count alone.
  const std::uint32_t entries_[65]{};
};

// The fixture's slot is never started in this test. A refused argument must give its own code
// before the slot is looked at, and rows whose arguments all pass show where the checking ends:
// NotStarted, or NoRequest for the calls that belong in a handler.
TEST_F(Arguments, AreRefusedWithTheirCode) {
  using R = ResultCode;
  // Short names that keep each row on one line; e points at entries_.
  std::uint8_t* b = bytes_;
  const std::uint32_t* e = entries_;
  // The count of 2 is in range, so this pair can be refused only for the bits it adds up to, 72
  // against the 64 of a classic CAN frame.
  const std::uint32_t seventyTwoBits[]{0x60000108, 0x60000240};  // 8 + 64 bits: longer than a frame
  // Rows probe each limit from just outside it: slots 8 and 9, nodes 0, 128 and 200 against the
  // CANopen range 1 to 127, COB-ID 0x800 one past the 11-bit range, and 0xFFFF beyond it. They
  // also cover SdoWrite with 0 and 5 bytes, PdoWrite with 9, SdoReply reads of 0 and 53 bytes,
  // PdoInstall numbers 0 and 513 and type 241. A null pointer where a result or data must go gives
  // InvalidArgument, and a value outside a field's range gives that field's code.
  const Case cases[] = {
      {"MasterInit slot 8", [&] { return Ostrel_MasterInit(8, port_, 0, kFastest, kMode); }, R::InvalidSlot},
      {"MasterInit mode 0", [&] { return Ostrel_MasterInit(kSlot, port_, 0, kFastest, 0); }, R::InvalidArgument},
      {"MasterInit bit rate 8", [&] { return Ostrel_MasterInit(kSlot, port_, 0, 8, kMode); }, R::InvalidBitRate},
      {"MasterInit own node 128", [&] { return Ostrel_MasterInit(kSlot, port_, 128, kFastest, kMode); },
       R::InvalidNode},
      {"MasterInit port never opened", [&] { return Ostrel_MasterInit(kSlot, -1, 0, kFastest, kMode); },
       R::InvalidPort},
      {"MasterShutdown slot 8", [&] { return Ostrel_MasterShutdown(8); }, R::InvalidSlot},
      {"SlowRateTune SDO timeout 0", [&] { return Ostrel_SlowRateTune(kSlot, 0, 2816); }, R::InvalidArgument},
      {"SlowRateTune supervision 0", [&] { return Ostrel_SlowRateTune(kSlot, 3000, 0); }, R::InvalidArgument},
      {"ListenModeSet mode 2", [&] { return Ostrel_ListenModeSet(kSlot, 1, 2); }, R::InvalidArgument},
      {"NodeAdd slot 9", [&] { return Ostrel_NodeAdd(9, kNode, 1, 0, 200, kMode); }, R::InvalidSlot},
      {"NodeAdd node 0", [&] { return Ostrel_NodeAdd(kSlot, 0, 1, 0, 200, kMode); }, R::InvalidNode},
      {"NodeAdd node 128", [&] { return Ostrel_NodeAdd(kSlot, 128, 1, 0, 200, kMode); }, R::InvalidNode},
      {"NodeAdd kind 3", [&] { return Ostrel_NodeAdd(kSlot, kNode, 3, 0, 200, kMode); }, R::InvalidArgument},
      {"NodeAdd response unit 0", [&] { return Ostrel_NodeAdd(kSlot, kNode, 1, 0, 0, kMode); }, R::InvalidArgument},
      {"NodeAddWithEds no path", [&] { return Ostrel_NodeAddWithEds(kSlot, kNode, nullptr, 0, 200, kMode); },
       R::InvalidArgument},
      {"NodeAddWithEds empty path", [&] { return Ostrel_NodeAddWithEds(kSlot, kNode, "", 0, 200, kMode); },
       R::InvalidArgument},
      {"NodeRemove mode 0", [&] { return Ostrel_NodeRemove(kSlot, kNode, 0); }, R::InvalidArgument},
      {"NodeStateGet no state", [&] { return Ostrel_NodeStateGet(kSlot, kNode, nullptr, kMode); }, R::InvalidArgument},
      {"SdoRead no length", [&] { return Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, nullptr, b, kMode); },
       R::InvalidArgument},
      {"SdoRead no data", [&] { return Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, &long_, nullptr, kMode); },
       R::InvalidArgument},
      {"SdoWrite 0 bytes", [&] { return Ostrel_SdoWrite(kSlot, kNode, 0x2000, 0, 0, b, &word_, b, kMode); },
       R::InvalidLength},
      {"SdoWrite 5 bytes", [&] { return Ostrel_SdoWrite(kSlot, kNode, 0x2000, 0, 5, b, &word_, b, kMode); },
       R::InvalidLength},
      {"SdoWrite no reply", [&] { return Ostrel_SdoWrite(kSlot, kNode, 0x2000, 0, 1, b, &word_, nullptr, kMode); },
       R::InvalidArgument},
      {"PdoWrite COB-ID 0x800", [&] { return Ostrel_PdoWrite(kSlot, 0x800, 0, 1, b, kMode); }, R::InvalidCobId},
      {"PdoWrite flags 1", [&] { return Ostrel_PdoWrite(kSlot, 0x203, 1, 1, b, kMode); }, R::InvalidArgument},
      {"PdoWrite 9 bytes", [&] { return Ostrel_PdoWrite(kSlot, 0x203, 0, 9, b, kMode); }, R::InvalidLength},
      {"PdoWrite 1 byte, no data", [&] { return Ostrel_PdoWrite(kSlot, 0x203, 0, 1, nullptr, kMode); },
       R::InvalidArgument},
      {"PdoRemote no data", [&] { return Ostrel_PdoRemote(kSlot, 0x183, &byte_, nullptr, kMode); }, R::InvalidArgument},
      {"PdoRead COB-ID 0xFFFF", [&] { return Ostrel_PdoRead(kSlot, 0xFFFF, &byte_, &byte_, b, kMode); },
       R::InvalidCobId},
      {"PdoRead no ready", [&] { return Ostrel_PdoRead(kSlot, 0x183, nullptr, &byte_, b, kMode); }, R::InvalidArgument},
      {"RxPdoIdsGet no COB-IDs", [&] { return Ostrel_RxPdoIdsGet(kSlot, kNode, &byte_, nullptr, kMode); },
       R::InvalidArgument},
      {"TxPdoIdsGet node 200", [&] { return Ostrel_TxPdoIdsGet(kSlot, 200, &byte_, words_, kMode); }, R::InvalidNode},
      {"PdoInstall SDO COB-ID", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x603, 1, 1, 255, 0, 1, e, kMode); },
       R::InvalidCobId},
      {"PdoInstall direction 2", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 2, 1, 255, 0, 1, e, kMode); },
       R::InvalidArgument},
      {"PdoInstall PDO 0", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 1, 0, 255, 0, 1, e, kMode); },
       R::InvalidArgument},
      {"PdoInstall PDO 513", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 1, 513, 255, 0, 1, e, kMode); },
       R::InvalidArgument},
      {"PdoInstall type 241", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 1, 1, 241, 0, 1, e, kMode); },
       R::InvalidArgument},
      {"PdoInstall 65 entries", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 1, 1, 255, 0, 65, e, kMode); },
       R::InvalidLength},
      {"PdoInstall no entries", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 1, 1, 255, 0, 1, nullptr, kMode); },
       R::InvalidArgument},
      {"PdoInstall 72 bits",
       [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 1, 1, 255, 0, 2, seventyTwoBits, kMode); },
       R::InvalidLength},
      {"SyncIdGet no COB-ID", [&] { return Ostrel_SyncIdGet(kSlot, kNode, nullptr, kMode); }, R::InvalidArgument},
      {"SyncIdChange COB-ID 0x800", [&] { return Ostrel_SyncIdChange(kSlot, kNode, 0x800, kMode); }, R::InvalidCobId},
      {"SyncSend period 0", [&] { return Ostrel_SyncSend(kSlot, 0x80, 0, 0, kMode); }, R::InvalidArgument},
      {"SyncSend COB-ID 0", [&] { return Ostrel_SyncSend(kSlot, 0, 100, 0, kMode); }, R::InvalidCobId},
      {"SyncListGet no counts", [&] { return Ostrel_SyncListGet(kSlot, words_, words_, nullptr, kMode); },
       R::InvalidArgument},
      {"EmcyIdSet COB-ID 0x800", [&] { return Ostrel_EmcyIdSet(kSlot, kNode, 0x800, kMode); }, R::InvalidCobId},
      {"EmcyIdGet mode 0", [&] { return Ostrel_EmcyIdGet(kSlot, kNode, &word_, 0); }, R::InvalidArgument},
      {"EmcyRead no data", [&] { return Ostrel_EmcyRead(kSlot, kNode, &byte_, nullptr, kMode); }, R::InvalidArgument},
      {"SdoReadIsrInstall slot 8", [&] { return Ostrel_SdoReadIsrInstall(8, nullptr); }, R::InvalidSlot},
      {"SdoReply kind 2", [&] { return Ostrel_SdoReply(kSlot, 2, 0x2000, 0, 1, b); }, R::InvalidArgument},
      {"SdoReply read of 0 bytes", [&] { return Ostrel_SdoReply(kSlot, 0, 0x2000, 0, 0, b); }, R::InvalidLength},
      {"SdoReply read of 53 bytes", [&] { return Ostrel_SdoReply(kSlot, 0, 0x2000, 0, 53, b); }, R::InvalidLength},
      {"SdoReply read without data", [&] { return Ostrel_SdoReply(kSlot, 0, 0x2000, 0, 1, nullptr); },
       R::InvalidArgument},
      {"SdoAbortSend code 0", [&] { return Ostrel_SdoAbortSend(kSlot, kNode, 0x2000, 0, 0, kMode); },
       R::InvalidArgument},
      {"SdoAbortSend node 0", [&] { return Ostrel_SdoAbortSend(kSlot, 0, 0x2000, 0, 0x08000000, kMode); },
       R::InvalidNode},
      {"OutputPdoGet no data", [&] { return Ostrel_OutputPdoGet(&byte_, &word_, &byte_, nullptr); },
       R::InvalidArgument},
      // The arguments pass; the slot does not run.
      {"SlowRateTune", [&] { return Ostrel_SlowRateTune(kSlot, 3000, 2816); }, R::NotStarted},
      {"NodeAdd", [&] { return Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode); }, R::NotStarted},
      {"SdoRead", [&] { return Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, &long_, b, kMode); }, R::NotStarted},
      {"PdoRead", [&] { return Ostrel_PdoRead(kSlot, 0x183, &byte_, &byte_, b, kMode); }, R::NotStarted},
      {"PdoInstall", [&] { return Ostrel_PdoInstall(kSlot, kNode, 0x183, 1, 1, 255, 0, 0, nullptr, kMode); },
       R::NotStarted},
      {"SyncListGet", [&] { return Ostrel_SyncListGet(kSlot, words_, words_, longs_, kMode); }, R::NotStarted},
      {"SdoReadIsrInstall", [&] { return Ostrel_SdoReadIsrInstall(kSlot, nullptr); }, R::NotStarted},
      // Outside a handler there is no request to fetch or answer.
      {"SdoReadRequestGet", [&] { return Ostrel_SdoReadRequestGet(&byte_, &word_, &byte_); }, R::NoRequest},
      {"SdoWriteRequestGet", [&] { return Ostrel_SdoWriteRequestGet(&byte_, &word_, &byte_, &byte_, b); },
       R::NoRequest},
      {"RemotePdoGet", [&] { return Ostrel_RemotePdoGet(&byte_, &word_); }, R::NoRequest},
      {"OutputPdoGet", [&] { return Ostrel_OutputPdoGet(&byte_, &word_, &byte_, b); }, R::NoRequest},
      {"SdoReply", [&] { return Ostrel_SdoReply(kSlot, 1, 0x2000, 0, 0, nullptr); }, R::NoRequest},
      {"SdoAbortSend", [&] { return Ostrel_SdoAbortSend(kSlot, kNode, 0x2000, 0, 0x08000000, kMode); }, R::NoRequest},
  };
  // toCode turns the expected ResultCode into the uint16 the C call returns. what names the
  // failing row, since all rows share one loop.
  for (const Case& c : cases) EXPECT_EQ(c.call(), toCode(c.expected)) << c.what;
}

// Checks that refused or empty calls leave their out-parameters as they were: every byte is preset
// to a pattern that a zero fill or a partial copy would change, and is compared afterwards.
TEST_F(Arguments, RefusedCallsWriteNothing) {
  std::uint8_t guard[64];
  std::fill(std::begin(guard), std::end(guard), 0xEE);
  std::uint32_t length = 0xEEEEEEEE;
  // Node 0 is refused while the slot is still stopped, so neither length nor guard may change.
  EXPECT_EQ(Ostrel_SdoRead(kSlot, 0, 0x1000, 0, &length, guard, kMode), toCode(ResultCode::InvalidNode));
  // Started only now, so that the next call passes its checks and reaches the running slot.
  ASSERT_EQ(start(), kOk);
  // The started slot has heard nothing on 0x183, so it answers NothingReceived and must not copy
  // anything into guard.
  EXPECT_EQ(Ostrel_PdoRead(kSlot, 0x183, &byte_, &byte_, guard, kMode), toCode(ResultCode::NothingReceived));
  // length was given only to the refused SdoRead, and it must keep its preset value.
  EXPECT_EQ(length, 0xEEEEEEEE);
  // guard was shared by both calls, and it must still hold 0xEE in all 64 bytes.
  EXPECT_TRUE(std::all_of(std::begin(guard), std::end(guard), [](std::uint8_t v) { return v == 0xEE; }));
}

}  // namespace
}  // namespace ostrel::library::test
