#include "platform/ostrel/DeviceSide.h"

namespace ostrel::library {

using canopen::SdoAbort;

namespace {

// A write reaches a handler with its length in one byte: longer ones are refused as soon as their
// size is told or their data pass it, before any handler runs.
canopen::SdoServerConfig serverConfig(std::uint8_t nodeId) {
  canopen::SdoServerConfig config = canopen::SdoServerConfig::forNode(nodeId);
  config.maxDownloadSize = DeviceSide::kMaxWriteLength;
  config.downloadTooLarge = SdoAbort::LengthTooHigh;
  return config;
}

}  // namespace

struct DeviceSide::OwnPdo final : canopen::FrameListener {
  OwnPdo(DeviceSide& d, PdoDirection dir) : device(d), direction(dir) {}
  ~OwnPdo() { device.engine_.unsubscribe(*this); }
  void onFrame(const can::Frame& frame, canopen::Micros) override { device.onPdoFrame(*this, frame); }
  DeviceSide& device;
  PdoDirection direction;
  std::uint16_t cobId = 0;
  std::vector<std::uint8_t> lastSent;
};

DeviceSide::DeviceSide(canopen::Engine& engine, std::uint8_t nodeId, DeviceHandlers& handlers)
    : engine_(engine), handlers_(handlers), slave_(engine, nodeId), server_(engine, *this, serverConfig(nodeId)) {
  // A self-starting device: after its first boot-up it goes Operational without waiting for a
  // master. A master that resets it later starts it again itself.
  slave_.boot();
  engine_.setNmtState(canopen::NmtState::Operational);
}

DeviceSide::~DeviceSide() = default;

ResultCode DeviceSide::declarePdo(PdoDirection direction, std::uint16_t cobId) {
  auto& pdo = pdos_[cobId];
  if (!pdo) pdo = std::make_unique<OwnPdo>(*this, direction);
  pdo->direction = direction;
  pdo->cobId = cobId;
  engine_.subscribe(cobId, *pdo);
  return ResultCode::Ok;
}

void DeviceSide::noteSent(std::uint16_t cobId, std::span<const std::uint8_t> data) {
  const auto it = pdos_.find(cobId);
  if (it != pdos_.end()) it->second->lastSent.assign(data.begin(), data.end());
}

void DeviceSide::onPdoFrame(OwnPdo& pdo, const can::Frame& frame) {
  // PDOs work only while the device is Operational (CiA 301).
  if (engine_.nmtState() != canopen::NmtState::Operational) return;
  if (pdo.direction == PdoDirection::Receive) {
    if (!frame.remote()) handlers_.onOutputPdo(pdo.cobId, frame.data());
    return;
  }
  if (!frame.remote()) return;
  const std::uint16_t cobId = pdo.cobId;
  handlers_.onRemotePdo(cobId);
  // The handler may have sent the PDO's data itself; then those are the answer.
  const auto it = pdos_.find(cobId);
  if (it == pdos_.end()) return;
  if (auto answer = can::Frame::make(cobId, it->second->lastSent)) engine_.send(*answer);
}

SdoAbort DeviceSide::serve(SdoRequest& request) {
  if (!handlers_.onSdoRequest(request)) return kNoHandler;
  if (!request.answered) return kUnanswered;
  return request.abort;
}

SdoAbort DeviceSide::read(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t>& out) {
  SdoRequest request;
  request.index = index;
  request.sub = sub;
  const SdoAbort result = serve(request);
  if (result != SdoAbort::None) return result;
  readAnswer_ = std::move(request.reply);
  out = readAnswer_;
  return SdoAbort::None;
}

SdoAbort DeviceSide::write(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data) {
  SdoRequest request;
  request.write = true;
  request.index = index;
  request.sub = sub;
  request.data = data;
  return serve(request);
}

}  // namespace ostrel::library
