#include "platform/ostrel/DeviceSide.h"

#include <array>
#include <optional>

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
  bool mapsInputs = false;
  std::vector<std::uint8_t> lastSent;
  std::uint64_t sends = 0;  // how often the application sent on it
};

DeviceSide::DeviceSide(canopen::Engine& engine, std::uint8_t nodeId, DeviceHandlers& handlers,
                       plovan::Controller& controller)
    : engine_(engine),
      handlers_(handlers),
      controller_(controller),
      slave_(engine, nodeId),
      server_(engine, *this, serverConfig(nodeId)) {
  // A self-starting device: after its first boot-up it goes Operational without waiting for a
  // master. A master that resets it later starts it again itself.
  slave_.boot();
  engine_.setNmtState(canopen::NmtState::Operational);
}

DeviceSide::~DeviceSide() = default;

ResultCode DeviceSide::declarePdo(PdoDirection direction, std::uint16_t cobId, std::uint16_t number,
                                  std::uint8_t entryCount) {
  auto& pdo = pdos_[cobId];
  if (!pdo) pdo = std::make_unique<OwnPdo>(*this, direction);
  pdo->direction = direction;
  pdo->cobId = cobId;
  pdo->mapsInputs = direction == PdoDirection::Transmit && number == 1 && entryCount == 0;
  engine_.subscribe(cobId, *pdo);
  return ResultCode::Ok;
}

void DeviceSide::noteSent(std::uint16_t cobId, std::span<const std::uint8_t> data) {
  const auto it = pdos_.find(cobId);
  if (it == pdos_.end()) return;
  it->second->lastSent.assign(data.begin(), data.end());
  ++it->second->sends;
}

void DeviceSide::onPdoFrame(OwnPdo& pdo, const can::Frame& frame) {
  // PDOs work only while the device is Operational (CiA 301).
  if (engine_.nmtState() != canopen::NmtState::Operational) return;
  if (pdo.direction == PdoDirection::Receive) {
    if (!frame.remote()) handlers_.onOutputPdo(pdo.cobId, frame.data());
    return;
  }
  if (frame.remote()) answerRemoteRequest(pdo);
}

void DeviceSide::answerRemoteRequest(OwnPdo& pdo) {
  std::optional<plovan::Controller::InputHold> inputs;
  if (pdo.mapsInputs) inputs.emplace(controller_);
  const std::uint64_t sendsBefore = pdo.sends;
  handlers_.onRemotePdo(pdo.cobId);
  std::span<const std::uint8_t> data = pdo.lastSent;
  std::array<std::uint8_t, 2> inputBytes{};
  // Data the handler sent on the PDO answer it; else the default mapping's inputs, 0x6000 sub 1
  // (inputs 1..8) then sub 2 (inputs 9..16); else the data last sent.
  if (inputs && pdo.sends == sendsBefore) {
    inputBytes = {static_cast<std::uint8_t>(inputs->inputs()), static_cast<std::uint8_t>(inputs->inputs() >> 8)};
    data = inputBytes;
  }
  if (auto answer = can::Frame::make(pdo.cobId, data)) engine_.send(*answer);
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
