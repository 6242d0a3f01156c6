/*
 * Converts frames both ways between our Frame and Qt's QCanBusFrame, and reads a bus state out of
 * Qt error frames. Conversion into ours is a filter: anything with no classic base form comes back
 * as nullopt.
 */
#include "can/qt/QtFrames.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace ostrel::can {

QCanBusFrame toQt(const Frame& frame) {
  if (frame.remote()) {
    QCanBusFrame remote(frame.id(), QByteArray(frame.size(), '\0'));
    remote.setFrameType(QCanBusFrame::RemoteRequestFrame);
    return remote;
  }
  const auto data = frame.data();
  return QCanBusFrame(frame.id(),
                      QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
}

std::optional<Frame> fromQt(const QCanBusFrame& frame) {
  const auto type = frame.frameType();
  if (type != QCanBusFrame::DataFrame && type != QCanBusFrame::RemoteRequestFrame) return std::nullopt;
  if (!frame.isValid() || frame.hasExtendedFrameFormat() || frame.hasFlexibleDataRateFormat() || frame.hasLocalEcho())
    return std::nullopt;
  const QByteArray payload = frame.payload();
  // Checked before the copy below, which writes into a fixed array of kMaxDataLength bytes.
  if (payload.size() > static_cast<qsizetype>(kMaxDataLength)) return std::nullopt;
  // Only the payload size matters for a remote request; its bytes are dropped.
  if (type == QCanBusFrame::RemoteRequestFrame)
    return Frame::makeRemote(frame.frameId(), static_cast<std::uint8_t>(payload.size()));
  std::array<std::uint8_t, kMaxDataLength> bytes{};
  std::copy(payload.begin(), payload.end(), bytes.begin());
  return Frame::make(frame.frameId(), std::span(bytes.data(), static_cast<std::size_t>(payload.size())));
}

std::optional<BusState> stateFromErrorFrame(const QCanBusFrame& frame) {
  if (frame.frameType() != QCanBusFrame::ErrorFrame) return std::nullopt;
  const auto errors = frame.error();
  // Checked in this order, so a frame flagging both bus-off and a restart reads as BusOff.
  if (errors & QCanBusFrame::BusOffError) return BusState::BusOff;
  if (errors & QCanBusFrame::ControllerRestartError) return BusState::Connected;
  if (errors & QCanBusFrame::ControllerError) {
    const QByteArray payload = frame.payload();
    // A payload shorter than two bytes reads as status 0, which matches neither mask below and
    // yields nullopt.
    const auto status = payload.size() > 1 ? static_cast<std::uint8_t>(payload[1]) : std::uint8_t{0};
    if ((status & 0x30U) != 0) return BusState::ErrorPassive;
    if ((status & 0x40U) != 0) return BusState::Connected;
  }
  return std::nullopt;
}

}  // namespace ostrel::can
