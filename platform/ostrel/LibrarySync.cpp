// The C operations on SYNC: a node's SYNC COB-ID (object 0x1005) and the slot's producers.
#include <algorithm>

#include "can/BitTiming.h"
#include "canopen/LittleEndian.h"
#include "ostrel/Ostrel.h"
#include "platform/ostrel/Operation.h"
#include "platform/ostrel/SdoTransfer.h"

using namespace ostrel::library;

namespace {

constexpr std::uint16_t kSyncCobIdObject = 0x1005;
constexpr std::uint32_t kCanIdBits = 0x7FF;  // bits 0..10; bit 30 (the node produces SYNC) and the rest are kept

// The wire time of a SYNC frame without counter at the slot's rate.
ostrel::can::WireDuration syncFrameTime(std::uint16_t cobId, std::uint32_t bitrate_bps) {
  return ostrel::can::frameTime(*ostrel::can::Frame::make(cobId, {}), bitrate_bps);
}

}  // namespace

extern "C" {

// The low 16 bits of the node's 0x1005: its SYNC CAN-ID in bits 0..10 (bits 11..15 are 0 on an
// 11-bit node); bits 16..31 (bit 30: the node produces SYNC) are not returned.
uint16_t Ostrel_SyncIdGet(uint8_t slot, uint8_t nodeId, uint16_t* cobId, uint8_t mode) {
  return waitingOnSlot(slot, {check::mode(mode), check::node(nodeId), check::given(cobId)}, [&](RunningSlot& s) {
    const SdoOutcome r = sdoUpload(s, nodeId, kSyncCobIdObject, 0);
    if (r.code == ResultCode::Ok) *cobId = static_cast<uint16_t>(ostrel::canopen::fromLittleEndian(r.data));
    return r.code;
  });
}

uint16_t Ostrel_SyncIdChange(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t mode) {
  return waitingOnSlot(slot, {check::mode(mode), check::node(nodeId), check::cobId(cobId)}, [&](RunningSlot& s) {
    const SdoOutcome current = sdoUpload(s, nodeId, kSyncCobIdObject, 0);
    if (current.code != ResultCode::Ok) return current.code;
    const std::uint32_t value =
        (static_cast<std::uint32_t>(ostrel::canopen::fromLittleEndian(current.data)) & ~kCanIdBits) | cobId;
    const auto bytes = ostrel::canopen::littleEndian32(value);
    return sdoDownload(s, nodeId, kSyncCobIdObject, 0, {bytes.begin(), bytes.end()}).code;
  });
}

uint16_t Ostrel_SyncSend(uint8_t slot, uint16_t cobId, uint16_t period_ms, uint16_t count, uint8_t mode) {
  return onSlot(
      slot,
      {check::mode(mode), check::cobId(cobId),
       // COB-ID 0 is NMT; it also marks the table's unused entries.
       check::that(cobId != 0, ResultCode::InvalidCobId), check::that(period_ms != 0, ResultCode::InvalidArgument)},
      [&](RunningSlot& s) {
        // A period shorter than the SYNC frame itself: the bus could carry nothing else, and the
        // frames would pile up in the slot's transmit queue. (A listening slot says so first.)
        const bool tooShort = std::chrono::milliseconds(period_ms) < syncFrameTime(cobId, s.bitrate_bps());
        return s.onEngine([&](Master& master, DeviceSide*) {
          if (tooShort && !master.listenOnly()) return ResultCode::InvalidArgument;
          return master.startSync(cobId, ostrel::canopen::fromMillis(period_ms), count);
        });
      });
}

uint16_t Ostrel_SyncListGet(uint8_t slot, uint16_t* cobIds, uint16_t* periods_ms, uint32_t* remaining, uint8_t mode) {
  return onSlot(slot, {check::mode(mode), check::given(cobIds), check::given(periods_ms), check::given(remaining)},
                [&](RunningSlot& s) {
                  const auto table = s.onEngine([](Master& master, DeviceSide*) { return master.syncTable(); });
                  for (std::size_t i = 0; i < OSTREL_SYNC_TABLE; ++i) {
                    const Master::SyncEntry e = i < table.size() ? table[i] : Master::SyncEntry{};
                    cobIds[i] = e.cobId;
                    periods_ms[i] = e.period_ms;
                    remaining[i] = e.remaining;
                  }
                  return ResultCode::Ok;
                });
}

}  // extern "C"
