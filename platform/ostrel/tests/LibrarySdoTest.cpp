// SDO reads and writes through the C operations against a device of ours: the data or the abort
// code in the caller's buffer and never a byte past it, our own timeout, and the SYNC COB-ID of
// object 0x1005 changed in its CAN-ID bits only, and the last error naming an abort's code.
#include <algorithm>
#include <functional>
#include <string>

#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }
// Filled into the buffers before each call, so that any byte the library writes past the length it
// reports shows up as a changed guard.
constexpr std::uint8_t kGuard = 0xEE;

class Sdo : public VirtualSlot {
 protected:
  // Every test starts the slot and talks to the peer device added here at kNode, whose object
  // dictionary tests may extend or hook before their calls.
  Sdo() {
    EXPECT_EQ(start(), kOk);
    device_ = &addDevice(kNode);
  }
  // Reads into a buffer of OSTREL_SDO_READ_MAX bytes followed by guard bytes.
  std::uint16_t read(std::uint16_t index, std::uint8_t node = kNode) {
    // Guard-filling and setting the length to 0xEEEE before each call shows whether a refusal
    // really reports length 0 and leaves every byte untouched.
    buffer_.fill(kGuard);
    length_ = 0xEEEE;
    return Ostrel_SdoRead(kSlot, node, index, 0, &length_, buffer_.data(), kMode);
  }
  std::vector<std::uint8_t> data() const {
    // The copy is capped at 52 bytes, so a length the call left at 0xEEEE still yields a bounded
    // vector.
    return {buffer_.begin(), buffer_.begin() + std::min<std::uint32_t>(length_, 52)};
  }
  // True when every byte from first to the end of buffer_ still holds kGuard. For example,
  // guardsIntactFrom(4) after a 4-byte expedited read checks the remaining OSTREL_SDO_READ_MAX + 4
  // bytes.
  bool guardsIntactFrom(std::size_t first) const {
    return std::all_of(buffer_.begin() + static_cast<std::ptrdiff_t>(first), buffer_.end(),
                       [](std::uint8_t b) { return b == kGuard; });
  }
  std::uint16_t write(std::uint16_t index, std::vector<std::uint8_t> bytes) {
    // The reply buffer is guarded like the read buffer: on a confirmed write the reply length must
    // be 0, and on an abort it holds the four code bytes.
    reply_.fill(kGuard);
    replyLength_ = 0xEEEE;
    return Ostrel_SdoWrite(kSlot, kNode, index, 0, static_cast<std::uint8_t>(bytes.size()), bytes.data(), &replyLength_,
                           reply_.data(), kMode);
  }

  PeerDevice* device_ = nullptr;
  // Eight bytes longer than the library may write, so an overrun of up to eight bytes lands on
  // guards.
  std::array<std::uint8_t, OSTREL_SDO_READ_MAX + 8> buffer_{};
  std::uint32_t length_ = 0;
  std::array<std::uint8_t, OSTREL_SDO_REPLY_MAX> reply_{};
  std::uint16_t replyLength_ = 0;
};

TEST_F(Sdo, ReadsExpeditedAndSegmentedDataExactly) {
  // Object 0x1000 fits an expedited transfer and arrives little-endian: 91 01 0F 00 is 0x000F0191.
  // The name at 0x1008 is longer than four bytes and so exercises the segmented path.
  ASSERT_EQ(read(0x1000), kOk);
  EXPECT_EQ(data(), (std::vector<std::uint8_t>{0x91, 0x01, 0x0F, 0x00}));
  EXPECT_TRUE(guardsIntactFrom(4));
  ASSERT_EQ(read(0x1008), kOk);
  const std::vector<std::uint8_t> name = data();
  EXPECT_EQ(std::string(name.begin(), name.end()), kDeviceName);
  EXPECT_TRUE(guardsIntactFrom(kDeviceName.size()));
}

TEST_F(Sdo, AnAbortIsHandedOnAsItsFourBytes) {
  EXPECT_EQ(read(0x3000), code(ResultCode::SdoAborted));
  // The abort code is handed on as its four little-endian bytes: 00 00 02 06 is 0x06020000.
  EXPECT_EQ(data(), (std::vector<std::uint8_t>{0x00, 0x00, 0x02, 0x06}));  // 0x06020000, no such object
  EXPECT_TRUE(guardsIntactFrom(4));
}

TEST_F(Sdo, AnObjectOfExactlyTheBuffersSizeIsReadAndOneByteMoreIsRefused) {
  device_->od.add(0x2001, 0, canopen::DataType::OctetString, canopen::Access::ReadOnly,
                  std::vector<std::uint8_t>(OSTREL_SDO_READ_MAX, 0x52));
  device_->od.add(0x2002, 0, canopen::DataType::OctetString, canopen::Access::ReadOnly,
                  std::vector<std::uint8_t>(OSTREL_SDO_READ_MAX + 1, 0x53));
  // At the boundary, OSTREL_SDO_READ_MAX bytes fill the buffer exactly. One byte more is refused
  // before anything is copied, so the length is 0 and the guards are intact from byte 0.
  ASSERT_EQ(read(0x2001), kOk);
  EXPECT_EQ(data(), std::vector<std::uint8_t>(OSTREL_SDO_READ_MAX, 0x52));
  EXPECT_TRUE(guardsIntactFrom(OSTREL_SDO_READ_MAX));
  EXPECT_EQ(read(0x2002), code(ResultCode::TooLarge));
  EXPECT_EQ(length_, 0u);
  EXPECT_TRUE(guardsIntactFrom(0));
}

TEST_F(Sdo, AnObjectLargerThanTheBufferIsRefusedWithoutWritingIt) {
  recordWire();
  EXPECT_EQ(read(0x2000), code(ResultCode::TooLarge));  // 60 bytes
  EXPECT_EQ(length_, 0u);
  EXPECT_TRUE(guardsIntactFrom(0));
  run(1ms);
  // On 0x600 + node, command byte 0x80 is an abort, followed by index 0x2000 and subindex 0
  // little-endian, then code 05 00 04 05, which is 0x05040005.
  EXPECT_EQ(takeWire().back(), "603#8000200005000405");  // our abort: 0x05040005, out of memory
}

TEST_F(Sdo, AnAbsentNodeTimesOutAfterTheTunedSdoTimeout) {
  for (const std::uint16_t timeout_ms : {std::uint16_t{1000}, std::uint16_t{3000}}) {
    // The first argument sets the SDO timeout in milliseconds. Node 9 never answers, so in virtual
    // time the read must last at least the timeout and less than 1 ms beyond it.
    ASSERT_EQ(Ostrel_SlowRateTune(kSlot, timeout_ms, 2816), kOk);
    const canopen::Micros from = now();
    EXPECT_EQ(read(0x1000, 9), code(ResultCode::SdoTimeout));
    EXPECT_EQ(length_, 0u);
    EXPECT_GE(now() - from, canopen::fromMillis(timeout_ms));
    EXPECT_LT(now() - from, canopen::fromMillis(timeout_ms) + 1ms);
  }
}

TEST_F(Sdo, AWriteIsConfirmedWithAnEmptyReplyOrAbortedWithTheCode) {
  // F4 01 is 500 little-endian, so the device's 0x1017 must read back 500.
  EXPECT_EQ(write(0x1017, {0xF4, 0x01}), kOk);
  EXPECT_EQ(replyLength_, 0);
  EXPECT_EQ(device_->od.getUnsigned(0x1017, 0), 500u);

  EXPECT_EQ(write(0x1000, {1, 2, 3, 4}), code(ResultCode::SdoAborted));
  ASSERT_EQ(replyLength_, 4);
  // 02 00 01 06 is 0x06010002, and reply_[4] still holding the guard shows that only four bytes
  // were written.
  EXPECT_EQ(std::vector<std::uint8_t>(reply_.begin(), reply_.begin() + 4),
            (std::vector<std::uint8_t>{0x02, 0x00, 0x01, 0x06}));
  EXPECT_EQ(reply_[4], kGuard);
}

TEST_F(Sdo, TheLastErrorOfAnAbortNamesItsCodeAndMeaning) {
  // The hook makes every write to 0x1017 abort with a code outside CiA 301, so the text must say
  // unknown abort code.
  device_->od.setWriteHook(0x1017, [](std::uint8_t, std::span<const std::uint8_t>) {
    return static_cast<canopen::SdoAbort>(0x0BADC0DE);  // a vendor's own
  });
  const auto lastError = [] {
    char text[256] = {};
    EXPECT_EQ(Ostrel_LastErrorText(kSlot, text, sizeof text), kOk);
    return std::string(text);
  };
  const struct {
    const char* call;
    std::function<std::uint16_t()> run;
    std::string text;
  } cases[] = {
      {"a read of no object", [this] { return read(0x3000); },
       "25: the SDO transfer was aborted: 0x06020000 object does not exist in the object dictionary"},
      {"a write of a read-only object", [this] { return write(0x1000, {1}); },
       "25: the SDO transfer was aborted: 0x06010002 attempt to write a read only object"},
      {"a code CiA 301 does not define",
       [this] {
         return write(0x1017, {0xF4, 0x01});
       },
       "25: the SDO transfer was aborted: 0x0BADC0DE unknown abort code"},
      // Our own client's abort ends with another code: its meaning says it all.
      {"too large an object", [this] { return read(0x2000); },
       "21: the data would not fit the caller's buffer (the transfer was aborted)"},
      {"an absent node", [this] { return read(0x1000, 9); },
       "18: the node did not answer in time (the transfer was aborted)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_NE(c.run(), kOk);
    EXPECT_EQ(lastError(), c.text);
    // The successful read in between shows that success does not clear the last error text.
    ASSERT_EQ(read(0x1000), kOk);  // success keeps the last error
    EXPECT_EQ(lastError(), c.text);
  }
}

TEST_F(Sdo, TheSyncCobIdChangesInItsCanIdBitsOnly) {
  std::uint16_t cobId = 0;
  EXPECT_EQ(Ostrel_SyncIdGet(kSlot, kNode, &cobId, kMode), kOk);
  EXPECT_EQ(cobId, 0x80);
  // Only bits 0..10 change: 0x40000F80 with its low 11 bits cleared is 0x40000800, and with 0x85
  // added it becomes 0x40000885. Bit 30 and bit 11 survive.
  device_->od.setUnsigned(0x1005, 0, 0x40000F80);  // bit 30 (produces SYNC) and bits 11 on
  EXPECT_EQ(Ostrel_SyncIdChange(kSlot, kNode, 0x85, kMode), kOk);
  EXPECT_EQ(device_->od.getUnsigned(0x1005, 0), 0x40000885u);
  EXPECT_EQ(Ostrel_SyncIdGet(kSlot, kNode, &cobId, kMode), kOk);
  EXPECT_EQ(cobId, 0x0885);  // the low 16 bits: the CAN-ID is bits 0..10
  // Node 9 is absent, so reading its 0x1005 by SDO times out.
  EXPECT_EQ(Ostrel_SyncIdGet(kSlot, 9, &cobId, kMode), code(ResultCode::SdoTimeout));
}

}  // namespace
}  // namespace ostrel::library::test
