// libFuzzer target for the frames between Qt's QCanBusFrame and ours, both ways. The input is a
// frame as a plugin might hand it over: type (byte % 5, Qt's order: unknown, data, error, remote,
// invalid), identifier (32 bits, LE), flags (1 extended, 2 CAN FD, 4 bit-rate switch, 8 error
// state, 16 local echo), error bits (32, LE), payload length (0..255) and the payload.
// What comes in must be the classic base frame that went out, and must go out again unchanged;
// any frame of ours must survive the way out and back.
#include <QByteArray>
#include <QCanBusFrame>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "can/qt/QtFrames.h"
#include "fuzz/support/FuzzInput.h"

namespace {

using namespace ostrel::can;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "qtframes fuzz: %s\n", what);
  std::abort();
}

QCanBusFrame qtFrameOf(ostrel::fuzz::FuzzInput& in) {
  const auto type = static_cast<QCanBusFrame::FrameType>(in.byte() % 5);
  const std::uint32_t id = in.u32();
  const std::uint8_t flags = in.byte();
  const std::uint32_t errors = in.u32();
  const auto payload = in.take(in.byte());
  QCanBusFrame frame(type);
  frame.setFrameId(id);
  frame.setExtendedFrameFormat((flags & 1) != 0);
  frame.setFlexibleDataRateFormat((flags & 2) != 0);
  frame.setBitrateSwitch((flags & 4) != 0);
  frame.setErrorStateIndicator((flags & 8) != 0);
  frame.setLocalEcho((flags & 16) != 0);
  frame.setPayload(QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size())));
  if (type == QCanBusFrame::ErrorFrame) frame.setError(QCanBusFrame::FrameErrors::fromInt(errors));
  return frame;
}

// A frame of ours on its way out: Qt's frame must say the same.
void checkOutgoing(const Frame& frame) {
  const QCanBusFrame out = toQt(frame);
  require(
      out.isValid() && out.frameId() == frame.id() && !out.hasExtendedFrameFormat() && !out.hasFlexibleDataRateFormat(),
      "an outgoing frame's identifier and format");
  require(out.frameType() == (frame.remote() ? QCanBusFrame::RemoteRequestFrame : QCanBusFrame::DataFrame),
          "an outgoing frame's type");
  require(out.payload().size() == frame.size(), "an outgoing frame's length");
  if (!frame.remote())
    require(std::equal(frame.data().begin(), frame.data().end(),
                       reinterpret_cast<const std::uint8_t*>(out.payload().constData())),
            "an outgoing frame's data");
  require(fromQt(out) == frame, "a frame out and back in");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ostrel::fuzz::FuzzInput in({data, size});
  const QCanBusFrame qt = qtFrameOf(in);

  if (const auto frame = fromQt(qt)) {
    const bool remote = qt.frameType() == QCanBusFrame::RemoteRequestFrame;
    require(remote || qt.frameType() == QCanBusFrame::DataFrame, "only data frames and remote requests come in");
    require(!qt.hasExtendedFrameFormat() && !qt.hasFlexibleDataRateFormat() && !qt.hasLocalEcho(),
            "only classic base frames of others come in");
    require(frame->id() == qt.frameId() && frame->remote() == remote && frame->size() == qt.payload().size(),
            "an incoming frame's identifier, type and length");
    if (!remote)
      require(std::equal(frame->data().begin(), frame->data().end(),
                         reinterpret_cast<const std::uint8_t*>(qt.payload().constData())),
              "an incoming frame's data");
    checkOutgoing(*frame);
  }
  if (stateFromErrorFrame(qt))
    require(qt.frameType() == QCanBusFrame::ErrorFrame, "a state from a frame that is no error frame");

  // The same fields as a frame of ours, made as a caller would make it.
  const QByteArray payload = qt.payload();
  const auto bytes =
      std::span(reinterpret_cast<const std::uint8_t*>(payload.constData()), static_cast<std::size_t>(payload.size()));
  const auto ours = qt.frameType() == QCanBusFrame::RemoteRequestFrame
                        ? Frame::makeRemote(qt.frameId(), static_cast<std::uint8_t>(payload.size()))
                        : Frame::make(qt.frameId(), bytes);
  if (ours) checkOutgoing(*ours);
  return 0;
}
