/*
 * Checks the conversions between Qt's QCanBusFrame and the library's Frame, and how bus states are
 * read from Qt error frames. Small builders make each Qt frame in one expression, so every table
 * row stays a single initializer. fromQt is checked against candump text, with an empty result for
 * anything refused. toQt is checked against Qt's frame type, identifier, format and payload.
 * stateFromErrorFrame is checked against an optional BusState that stays empty for frames naming
 * none of the states.
 */
#include "can/qt/QtFrames.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>
#include <string>

namespace ostrel::can {
namespace {

QCanBusFrame data(QCanBusFrame::FrameId id, const QByteArray& payload) { return QCanBusFrame(id, payload); }

// A Qt remote request carries its DLC as the length of a zeroed payload, so remote(0x701, 3) holds
// three zero bytes and reads back as "701#R3".
QCanBusFrame remote(QCanBusFrame::FrameId id, qsizetype dlc) {
  QCanBusFrame f(id, QByteArray(dlc, '\0'));
  f.setFrameType(QCanBusFrame::RemoteRequestFrame);
  return f;
}

// Takes the frame by value and returns the changed copy, so a table row can set one flag on a
// frame built inline.
template <typename Change>
QCanBusFrame with(QCanBusFrame f, Change change) {
  change(f);
  return f;
}

QCanBusFrame errorFrame(QCanBusFrame::FrameErrors errors, const QByteArray& payload = {}) {
  QCanBusFrame f(QCanBusFrame::ErrorFrame);
  f.setError(errors);
  f.setPayload(payload);
  return f;
}

// Each rule is tested on its own: the extended-format flag refuses even id 0x123, and the FD flag
// refuses even an 8-byte payload. A 29-bit id without the flag is refused too, as is a locally
// echoed frame.
TEST(QtFrames, OnlyClassicBaseFramesComeIn) {
  struct Case {
    const char* name;
    QCanBusFrame frame;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"data", data(0x181, QByteArray("\x01\x02", 2)), "181#0102"},
      {"empty data", data(0x000, {}), "000#"},
      {"eight bytes, highest id", data(0x7FF, QByteArray(8, '\xFF')), "7FF#FFFFFFFFFFFFFFFF"},
      {"remote request keeps its DLC", remote(0x701, 3), "701#R3"},
      {"extended format, small id", with(data(0x123, {}), [](auto& f) { f.setExtendedFrameFormat(true); }),
       std::nullopt},
      {"29-bit identifier", data(0x12345, {}), std::nullopt},
      {"CAN FD", with(data(0x123, QByteArray(12, '\0')), [](auto& f) { f.setFlexibleDataRateFormat(true); }),
       std::nullopt},
      {"CAN FD of 8 bytes", with(data(0x123, QByteArray(8, '\0')), [](auto& f) { f.setFlexibleDataRateFormat(true); }),
       std::nullopt},
      {"nine bytes", data(0x123, QByteArray(9, '\0')), std::nullopt},
      {"remote request of nine", remote(0x123, 9), std::nullopt},
      {"our own frame echoed", with(data(0x123, {}), [](auto& f) { f.setLocalEcho(true); }), std::nullopt},
      {"error frame", errorFrame(QCanBusFrame::BusOffError), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frame = fromQt(c.frame);
    // Comparing optional strings lets one check cover both a refusal (both empty) and the exact
    // text of an accepted frame.
    EXPECT_EQ(frame ? std::optional(frame->toString()) : std::nullopt, c.expected);
  }
}

TEST(QtFrames, GoOutWithTheirTypeAndLength) {
  const QCanBusFrame dataOut = toQt(*Frame::parse("181#0102"));
  EXPECT_EQ(dataOut.frameType(), QCanBusFrame::DataFrame);
  EXPECT_EQ(dataOut.frameId(), 0x181U);
  EXPECT_FALSE(dataOut.hasExtendedFrameFormat());
  EXPECT_EQ(dataOut.payload(), QByteArray("\x01\x02", 2));

  const QCanBusFrame remoteOut = toQt(*Frame::parse("701#R3"));
  EXPECT_EQ(remoteOut.frameType(), QCanBusFrame::RemoteRequestFrame);
  EXPECT_EQ(remoteOut.frameId(), 0x701U);
  // A remote request goes out with a payload whose size is its DLC, 3 here, not an empty one.
  EXPECT_EQ(remoteOut.payload().size(), 3);
}

TEST(QtFrames, ErrorFramesAnnounceControllerStates) {
  struct Case {
    const char* name;
    QCanBusFrame frame;
    std::optional<BusState> expected;
  };
  // Only the controller details named by the cases map to a state. Warning level, a controller
  // error with no payload, a missing acknowledge and a data frame all give no state.
  const Case cases[] = {
      {"bus-off", errorFrame(QCanBusFrame::BusOffError), BusState::BusOff},
      {"restarted", errorFrame(QCanBusFrame::ControllerRestartError), BusState::Connected},
      {"receive error-passive", errorFrame(QCanBusFrame::ControllerError, QByteArray("\x00\x10", 2)),
       BusState::ErrorPassive},
      {"transmit error-passive", errorFrame(QCanBusFrame::ControllerError, QByteArray("\x00\x20", 2)),
       BusState::ErrorPassive},
      {"error-active again", errorFrame(QCanBusFrame::ControllerError, QByteArray("\x00\x40", 2)), BusState::Connected},
      {"warning level only", errorFrame(QCanBusFrame::ControllerError, QByteArray("\x00\x04", 2)), std::nullopt},
      {"controller problem without details", errorFrame(QCanBusFrame::ControllerError), std::nullopt},
      {"missing acknowledge", errorFrame(QCanBusFrame::MissingAcknowledgmentError), std::nullopt},
      {"data frame", data(0x123, {}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stateFromErrorFrame(c.frame), c.expected);
  }
}

}  // namespace
}  // namespace ostrel::can
