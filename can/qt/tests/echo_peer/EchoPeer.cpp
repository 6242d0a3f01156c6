// A second process on a virtualcan bus for the Qt transport's tests, written against Qt alone so
// that it checks our adapter from outside. It joins the bus named by its argument
// ("tcp://127.0.0.1:<port>/can0"), prints "ready" once connected and answers every frame with
// identifier + 1, same type and data. Frame 7F0 asks instead for what a CANopen network must
// not see (an extended identifier and a CAN FD frame) followed by the marker 7F1#.
// It exits when its standard input closes, or with 3 when it loses the bus.

#include <QByteArray>
#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QVariant>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

void sendForeignFrames(QCanBusDevice& device) {
  QCanBusFrame extended(0x12345, QByteArray("\x01\x02", 2));
  extended.setExtendedFrameFormat(true);
  QCanBusFrame flexible(0x123, QByteArray(12, '\x55'));
  flexible.setFlexibleDataRateFormat(true);
  device.writeFrame(extended);
  device.writeFrame(flexible);
  device.writeFrame(QCanBusFrame(0x7F1, QByteArray()));
}

void answer(QCanBusDevice& device) {
  while (device.framesAvailable() > 0) {
    const QCanBusFrame frame = device.readFrame();
    if (frame.frameId() == 0x7F0) {
      sendForeignFrames(device);
      continue;
    }
    QCanBusFrame echo(frame.frameId() + 1, frame.payload());
    echo.setFrameType(frame.frameType());
    device.writeFrame(echo);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s tcp://127.0.0.1:<port>/can0\n", argv[0]);
    return 2;
  }
  QString error;
  const std::unique_ptr<QCanBusDevice> device(
      QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), QString::fromLocal8Bit(argv[1]), &error));
  if (!device) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  device->setConfigurationParameter(QCanBusDevice::CanFdKey, QVariant(true));
  QObject::connect(device.get(), &QCanBusDevice::stateChanged, &app, [&](QCanBusDevice::CanBusDeviceState state) {
    if (state == QCanBusDevice::ConnectedState) {
      std::puts("ready");
      std::fflush(stdout);
    } else if (state == QCanBusDevice::UnconnectedState) {
      QCoreApplication::exit(3);
    }
  });
  QObject::connect(device.get(), &QCanBusDevice::framesReceived, &app, [&] { answer(*device); });

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
    char buffer[64];
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
  });
  if (!device->connectDevice()) return 1;
  return QCoreApplication::exec();
}
