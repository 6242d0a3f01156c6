#include "platform/ostrel/SdoTransfer.h"

#include <utility>

#include "canopen/LittleEndian.h"

namespace ostrel::library {

namespace {

using canopen::SdoAbort;

ResultCode codeOf(const canopen::SdoResult& r) {
  if (r.ok()) return ResultCode::Ok;
  if (r.abortedByPeer) return ResultCode::SdoAborted;
  switch (r.abort) {
    case SdoAbort::Timeout:
      return ResultCode::SdoTimeout;
    case SdoAbort::OutOfMemory:
      return ResultCode::TooLarge;
    case SdoAbort::LocalControl:
      return ResultCode::ListenOnly;  // a listening client sends nothing
    default:
      return ResultCode::SdoAborted;
  }
}

// The result's data are valid only during the callback: the outcome takes a copy.
SdoOutcome outcomeOf(const canopen::SdoResult& r) {
  SdoOutcome o{.code = codeOf(r)};
  if (o.code == ResultCode::Ok) o.data.assign(r.data.begin(), r.data.end());
  if (o.code == ResultCode::SdoAborted) {
    const auto abort = canopen::littleEndian32(canopen::code(r.abort));
    o.data.assign(abort.begin(), abort.end());
  }
  return o;
}

const SdoOutcome kStopped{.code = ResultCode::BusUnavailable};

}  // namespace

SdoOutcome sdoUpload(RunningSlot& slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub) {
  return slot.await(kStopped, [&](Master& master, std::function<void(SdoOutcome)> report) {
    master.sdoUpload(nodeId, index, sub,
                     [report = std::move(report)](const canopen::SdoResult& r) { report(outcomeOf(r)); });
  });
}

SdoOutcome sdoDownload(RunningSlot& slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub,
                       std::vector<std::uint8_t> data) {
  return slot.await(kStopped, [&](Master& master, std::function<void(SdoOutcome)> report) {
    master.sdoDownload(nodeId, index, sub, std::move(data),
                       [report = std::move(report)](const canopen::SdoResult& r) { report(outcomeOf(r)); });
  });
}

}  // namespace ostrel::library
