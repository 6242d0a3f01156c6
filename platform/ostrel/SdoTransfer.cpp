#include "platform/ostrel/SdoTransfer.h"

#include <utility>

#include "canopen/LittleEndian.h"
#include "log/Categories.h"
#include "platform/ostrel/LastError.h"

namespace ostrel::library {

namespace {

using canopen::SdoAbort;

ResultCode codeOf(const canopen::SdoResult& r) {
  if (r.ok()) return ResultCode::Ok;
  if (r.abortedByPeer) return ResultCode::SdoAborted;
  switch (r.abort) {
    case SdoAbort::Timeout: return ResultCode::SdoTimeout;
    case SdoAbort::OutOfMemory: return ResultCode::TooLarge;
    case SdoAbort::LocalControl: return ResultCode::ListenOnly;  // a listening client sends nothing
    default: return ResultCode::SdoAborted;
  }
}

// Which transfer an outcome belongs to, for the debug line of a failed one.
struct SdoPeer {
  const char* direction;  // "upload" or "download"
  std::uint8_t nodeId;
};

void sayFailed(const SdoPeer& peer, const canopen::SdoResult& r) {
  const std::string_view why = canopen::describe(r.abort);
  qCDebug(lcCanopen, "SDO %s node %u 0x%04X sub %u: %s 0x%08X, %.*s", peer.direction, peer.nodeId, r.index, r.sub,
          r.abortedByPeer ? "the node aborted with" : "aborted here with", canopen::code(r.abort),
          static_cast<int>(why.size()), why.data());
}

// The result's data are valid only during the callback: the outcome takes a copy.
SdoOutcome outcomeOf(const SdoPeer& peer, const canopen::SdoResult& r) {
  SdoOutcome o{.code = codeOf(r)};
  if (o.code != ResultCode::Ok) sayFailed(peer, r);
  if (o.code == ResultCode::Ok) o.data.assign(r.data.begin(), r.data.end());
  if (o.code == ResultCode::SdoAborted) {
    const auto abort = canopen::littleEndian32(canopen::code(r.abort));
    o.data.assign(abort.begin(), abort.end());
  }
  return o;
}

const SdoOutcome kStopped{.code = ResultCode::BusUnavailable};

// On the calling thread, where the call's last error is kept: the abort code goes with it.
SdoOutcome abortNoted(SdoOutcome o) {
  if (o.code == ResultCode::SdoAborted) noteSdoAbort(static_cast<std::uint32_t>(canopen::fromLittleEndian(o.data)));
  return o;
}

}  // namespace

SdoOutcome sdoUpload(RunningSlot& slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub) {
  return abortNoted(slot.await(kStopped, [&](Master& master, std::function<void(SdoOutcome)> report) {
    master.sdoUpload(nodeId, index, sub,
                     [report = std::move(report), peer = SdoPeer{"upload", nodeId}](const canopen::SdoResult& r) {
                       report(outcomeOf(peer, r));
                     });
  }));
}

SdoOutcome sdoDownload(RunningSlot& slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub,
                       std::vector<std::uint8_t> data) {
  return abortNoted(slot.await(kStopped, [&](Master& master, std::function<void(SdoOutcome)> report) {
    master.sdoDownload(nodeId, index, sub, std::move(data),
                       [report = std::move(report), peer = SdoPeer{"download", nodeId}](const canopen::SdoResult& r) {
                         report(outcomeOf(peer, r));
                       });
  }));
}

}  // namespace ostrel::library
