// The C operations on PDOs: sending, requesting, reading, listing and declaring them.
#include <algorithm>
#include <span>

#include "canopen/PdoConfig.h"
#include "ostrel/Ostrel.h"
#include "platform/ostrel/Operation.h"
#include "platform/ostrel/PdoBytes.h"

using namespace ostrel::library;

namespace {

// The accepted range for pdoNumber in Ostrel_PdoInstall is 1 to 512.
constexpr std::uint16_t kMaxPdoNumber = 512;
// At most 64 mapping entries per PDO: more gives InvalidLength, and the bit sum never reads past
// 64 entries.
constexpr std::uint8_t kMaxMappingEntries = 64;

// Inside the remote PDO handler of cobId, the device answers the request itself once the handler
// returns, with the data sent here: sending them now as well would answer twice.
bool answersRemoteRequest(uint8_t slot, uint16_t cobId) {
  // True only for the same slot, kind and COB-ID: a PdoWrite from a handler of another slot or
  // another COB-ID still sends.
  const CurrentRequest* r = currentRequest();
  return r != nullptr && r->slot == slot && r->kind == RequestKind::RemotePdo && r->cobId == cobId;
}

// CiA 301 reserves transmission types 241..251.
constexpr bool validTransmissionType(uint8_t type) { return type <= 240 || type >= 252; }

uint16_t pdoIds(uint8_t slot, uint8_t nodeId, PdoDirection direction, uint8_t* count, uint16_t* cobIds, uint8_t mode) {
  return onSlot(slot, {check::mode(mode), check::node(nodeId), check::given(count), check::given(cobIds)},
                [&](RunningSlot& s) {
                  return s.view([&](Master& master) {
                    // A node not added gives NodeNotAdded rather than an empty list.
                    if (!master.hasNode(nodeId)) return ResultCode::NodeNotAdded;
                    const auto ids = master.pdoStore().cobIds(nodeId, direction);
                    // COB-IDs past OSTREL_PDO_IDS_MAX are cut off; count tells how many were
                    // written to cobIds.
                    const std::size_t n = std::min<std::size_t>(ids.size(), OSTREL_PDO_IDS_MAX);
                    std::copy_n(ids.begin(), n, cobIds);
                    *count = static_cast<uint8_t>(n);
                    return ResultCode::Ok;
                  });
                });
}

}  // namespace

extern "C" {

uint16_t Ostrel_PdoWrite(uint8_t slot, uint16_t cobId, uint8_t flags, uint8_t length, const uint8_t* data,
                         uint8_t mode) {
  return onSlot(slot,
                {check::mode(mode), check::cobId(cobId), check::that(flags == 0, ResultCode::InvalidArgument),
                 check::that(length <= OSTREL_PDO_MAX, ResultCode::InvalidLength),
                 check::that(length == 0 || data != nullptr, ResultCode::InvalidArgument)},
                [&](RunningSlot& s) {
                  // A length of 0 with a null data pointer passes the checks and makes an empty
                  // span.
                  const std::span<const uint8_t> bytes(data, length);
                  return s.onEngine([&](Master& master, DeviceSide* device) {
                    // A listen-only slot refuses here, inside a remote PDO handler too.
                    if (master.listenOnly()) return ResultCode::ListenOnly;
                    if (!answersRemoteRequest(slot, cobId)) {
                      const ResultCode sent = master.sendPdo(cobId, bytes);
                      if (sent != ResultCode::Ok) return sent;
                    }
                    // On a device slot the data are noted even when sending was skipped: they are
                    // what the device answers the remote request with once the handler returns.
                    if (device != nullptr) device->noteSent(cobId, bytes);
                    return ResultCode::Ok;
                  });
                });
}

uint16_t Ostrel_PdoRemote(uint8_t slot, uint16_t cobId, uint8_t* length, uint8_t* data, uint8_t mode) {
  return waitingOnSlot(
      slot, {check::mode(mode), check::cobId(cobId), check::given(length), check::given(data)}, [&](RunningSlot& s) {
        using Answer = std::pair<ResultCode, PdoSnapshot>;
        // A PDO answer carries data as well as a result, so the await value pairs them; the empty
        // snapshot goes with BusUnavailable.
        const Answer a =
            s.await(Answer{ResultCode::BusUnavailable, {}}, [&](Master& master, std::function<void(Answer)> report) {
              master.requestPdo(cobId, [report = std::move(report)](ResultCode r, const PdoSnapshot& p) {
                report({r, p});
              });
            });
        if (a.first != ResultCode::Ok) return a.first;
        // Only the answer's length bytes are copied, so bytes of data past that length keep their
        // earlier contents.
        std::copy_n(a.second.data.begin(), a.second.length, data);
        *length = a.second.length;
        return ResultCode::Ok;
      });
}

uint16_t Ostrel_PdoRead(uint8_t slot, uint16_t cobId, uint8_t* ready, uint8_t* length, uint8_t* data, uint8_t mode) {
  return onSlot(slot,
                {check::mode(mode), check::cobId(cobId), check::given(ready), check::given(length), check::given(data)},
                [&](RunningSlot& s) {
                  const auto last = s.view([&](Master& master) { return master.pdoStore().take(cobId); });
                  // Nothing stored for this COB-ID yet gives NothingReceived, with all three
                  // outputs unwritten.
                  if (!last) return ResultCode::NothingReceived;
                  std::copy_n(last->data.begin(), last->length, data);
                  *length = last->length;
                  *ready = last->fresh ? 1 : 0;
                  return ResultCode::Ok;
                });
}

uint16_t Ostrel_RxPdoIdsGet(uint8_t slot, uint8_t nodeId, uint8_t* count, uint16_t* cobIds, uint8_t mode) {
  return pdoIds(slot, nodeId, PdoDirection::Receive, count, cobIds, mode);
}

uint16_t Ostrel_TxPdoIdsGet(uint8_t slot, uint8_t nodeId, uint8_t* count, uint16_t* cobIds, uint8_t mode) {
  return pdoIds(slot, nodeId, PdoDirection::Transmit, count, cobIds, mode);
}

// The transmission type and event time are the node's own configuration: they are checked, not
// written to the node.
uint16_t Ostrel_PdoInstall(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t direction, uint16_t pdoNumber,
                           uint8_t transmissionType, uint16_t /*eventTime_ms*/, uint8_t entryCount,
                           const uint32_t* entries, uint8_t mode) {
  // Summed before the checks, because the check list needs the byte count. Each entry's low byte
  // is its mapped length in bits under CiA 301, so entries ending in 0x08 and 0x10 give 24 bits.
  // With null entries the sum stays 0, and a non-zero entryCount is rejected below.
  std::uint32_t mappedBits = 0;
  if (entries != nullptr)
    for (uint8_t i = 0; i < entryCount && i < kMaxMappingEntries; ++i) mappedBits += entries[i] & 0xFF;
  // An empty result, for a bit total the helper does not take, makes the last check give
  // InvalidLength.
  const auto bytes = pdoBytes(mappedBits);
  return onSlot(
      slot,
      {check::mode(mode), check::node(nodeId), check::cobId(cobId),
       check::that(ostrel::canopen::checkPdoCobId(cobId) == ostrel::canopen::SdoAbort::None, ResultCode::InvalidCobId),
       check::that(direction <= 1, ResultCode::InvalidArgument),
       check::that(pdoNumber >= 1 && pdoNumber <= kMaxPdoNumber, ResultCode::InvalidArgument),
       check::that(validTransmissionType(transmissionType), ResultCode::InvalidArgument),
       check::that(entryCount <= kMaxMappingEntries, ResultCode::InvalidLength),
       check::that(entryCount == 0 || entries != nullptr, ResultCode::InvalidArgument),
       check::that(bytes.has_value(), ResultCode::InvalidLength)},
      [&](RunningSlot& s) {
        // direction has already passed the 0-or-1 check when it is cast here.
        const auto dir = static_cast<PdoDirection>(direction);
        return s.onEngine([&](Master& master, DeviceSide* device) {
          // A PDO of the device's own node is declared on the device side with its number and
          // entry count; a PDO of any other node is kept by the master with its mapped byte count,
          // and pdoNumber is not used for it.
          if (device != nullptr && nodeId == device->nodeId())
            return device->declarePdo(dir, cobId, pdoNumber, entryCount);
          return master.declarePdo(nodeId, {.direction = dir, .cobId = cobId, .mappedBytes = *bytes});
        });
      });
}

}  // extern "C"
