#pragma once
// Frames between Qt's QCanBusFrame and ours. Only classic base frames cross: extended
// identifiers, CAN FD and payloads above 8 bytes have no place on a CANopen network.

#include <QCanBusFrame>

#include <optional>

#include "can/Bus.h"
#include "can/Frame.h"

namespace ostrel::can {

// A remote request carries its data length code as a payload of that many zero bytes, which is
// how Qt's plugins put the DLC of a remote frame on their wire.
QCanBusFrame toQt(const Frame& frame);

// nullopt for anything but a classic base data frame or remote request (error frames included).
std::optional<Frame> fromQt(const QCanBusFrame& frame);

// The controller state an error frame announces, if any. Controller problems are read from
// payload byte 1 as Linux SocketCAN fills it: 0x10/0x20 error-passive (RX/TX), 0x40 active again.
std::optional<BusState> stateFromErrorFrame(const QCanBusFrame& frame);

}  // namespace ostrel::can
