#pragma once
// The C handlers installed on a device slot, as its DeviceSide calls them: each request is made
// current for the handler's call, so that the fetch and answer operations find it.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "ostrel/Ostrel.h"
#include "platform/ostrel/DeviceSide.h"
#include "platform/ostrel/RequestContext.h"

namespace ostrel::library {

class InstalledHandlers final : public DeviceHandlers {
 public:
  InstalledHandlers(std::uint8_t slot, std::uint8_t ownNodeId) : slot_(slot), ownNodeId_(ownNodeId) {}

  // From any thread; nullptr removes the handler.
  void install(RequestKind kind, OstrelHandler handler) { handlers_[index(kind)].store(handler); }

  bool onSdoRequest(SdoRequest& request) override;
  bool onOutputPdo(std::uint16_t cobId, std::span<const std::uint8_t> data) override;
  bool onRemotePdo(std::uint16_t cobId) override;

 private:
  static std::size_t index(RequestKind kind) { return static_cast<std::size_t>(kind); }
  bool call(CurrentRequest request);

  const std::uint8_t slot_;
  const std::uint8_t ownNodeId_;
  std::array<std::atomic<OstrelHandler>, 4> handlers_{};
};

}  // namespace ostrel::library
