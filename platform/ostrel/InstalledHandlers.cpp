/*
 * Turns each DeviceSide callback into a CurrentRequest carrying the slot, its own node ID and the
 * request kind, then runs the C handler installed for that kind while that request is current. A
 * false result means no handler was installed for the kind.
 */
#include "platform/ostrel/InstalledHandlers.h"

namespace ostrel::library {

bool InstalledHandlers::call(CurrentRequest request) {
  // The atomic load means an install() on another thread at the same moment yields either the old
  // handler or the new one.
  const OstrelHandler handler = handlers_[index(request.kind)].load();
  if (handler == nullptr) return false;
  const RequestScope scope(request);
  handler();
  return true;
}

bool InstalledHandlers::onSdoRequest(SdoRequest& request) {
  return call({.slot = slot_,
               .ownNodeId = ownNodeId_,
               .kind = request.write ? RequestKind::SdoWrite : RequestKind::SdoRead,
               .sdo = &request});
}

bool InstalledHandlers::onOutputPdo(std::uint16_t cobId, std::span<const std::uint8_t> data) {
  return call({.slot = slot_, .ownNodeId = ownNodeId_, .kind = RequestKind::OutputPdo, .cobId = cobId, .data = data});
}

bool InstalledHandlers::onRemotePdo(std::uint16_t cobId) {
  return call({.slot = slot_, .ownNodeId = ownNodeId_, .kind = RequestKind::RemotePdo, .cobId = cobId});
}

}  // namespace ostrel::library
