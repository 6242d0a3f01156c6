#include "can/qt/QtCanBus.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <future>
#include <string_view>
#include <utility>

#include "can/Quoted.h"
#include "can/qt/QtCanRuntime.h"
#include "can/qt/QtFrames.h"
#include "can/qt/SocketCanInterface.h"
#include "can/qt/VirtualCanUrl.h"
#include "log/Categories.h"

namespace ostrel::can {

namespace {

// passthrucan runs its device on a Qt thread of its own. Without an application object Qt serves
// only threads that declare they need none (QtCanRuntime.h), so that device would never connect,
// and closing it would wait for ever.
bool runsAQtThreadOfItsOwn(std::string_view plugin) { return plugin == "passthrucan"; }

}  // namespace

// Owns the QCanBusDevice and keeps it connected. Every member runs on the I/O thread.
class QtCanBus::Link final : public QObject {
 public:
  // Told once whether the first attempt connected ("") or why not.
  using FirstOutcome = std::function<void(const std::string& error)>;

  Link(QtCanBus& bus, QString plugin, QString interface, FirstOutcome firstOutcome)
      : QObject(QtCanRuntime::instance().parentOnIoThread()),
        bus_(bus),
        plugin_(std::move(plugin)),
        interface_(std::move(interface)),
        firstOutcome_(std::move(firstOutcome)),
        retryDelay_(bus.options_.firstRetry) {
    attemptTimer_.setSingleShot(true);
    retryTimer_.setSingleShot(true);
    connect(&attemptTimer_, &QTimer::timeout, this, [this] {
      attemptFailed("no connection within " + std::to_string(bus_.options_.connectTimeout.count()) + " ms");
    });
    connect(&retryTimer_, &QTimer::timeout, this, [this] { attempt(); });
  }
  ~Link() override {
    dropDevice();  // first: it reads the phase
    phase_ = Phase::Closed;
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  void attempt();
  void write();
  void clearOutput() {
    if (phase_ == Phase::Connected) device_->clear(QCanBusDevice::Output);
  }

 private:
  enum class Phase : std::uint8_t {
    Connecting,         // a device exists and was asked to connect; attemptTimer_ bounds the wait
    Connected,          // frames flow
    ClosingAfterError,  // connecting, the device reported an error and was asked to close
    WaitingToRetry,     // no device; retryTimer_ starts the next attempt
    Closed,             // the first attempt failed, or the bus is closing
  };

  void onDeviceState(QCanBusDevice::CanBusDeviceState state);
  void read();
  void attemptFailed(const std::string& why);
  void dropDevice();

  QtCanBus& bus_;
  const QString plugin_;
  const QString interface_;
  FirstOutcome firstOutcome_;  // empty once the first attempt has its outcome
  QCanBusDevice* device_ = nullptr;
  QTimer attemptTimer_;
  QTimer retryTimer_;
  std::chrono::milliseconds retryDelay_;
  std::string lastError_;
  Phase phase_ = Phase::Connecting;
  bool insideConnectDevice_ = false;
};

// A fresh device for every attempt: a plugin's device need not survive a failed connection
// (virtualcan's keeps its dead socket, and one more per attempt).
void QtCanBus::Link::attempt() {
  QString error;
  device_ = QCanBus::instance()->createDevice(plugin_, interface_, &error);
  if (device_ == nullptr) return attemptFailed(error.toStdString());
  device_->setParent(this);
  // Qt's socketcan plugin would try a rate (500000 unless told) that the kernel refuses on an
  // interface that is up: the system's rate stands, checked in open() (SocketCanInterface.h).
  if (plugin_ == QLatin1String("socketcan"))
    device_->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant());
  else if (bus_.options_.bitrate_bps != 0)
    device_->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant(bus_.options_.bitrate_bps));
  device_->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, QVariant(false));
  connect(device_, &QCanBusDevice::stateChanged, this,
          [this](QCanBusDevice::CanBusDeviceState state) { onDeviceState(state); });
  // Kept as the reason should the attempt fail; errors of configuration keys a plugin does not
  // know (a bit rate on virtualcan) are not fatal.
  connect(device_, &QCanBusDevice::errorOccurred, this, [this](QCanBusDevice::CanBusError kind) {
    lastError_ = device_->errorString().toStdString();
    // A plugin that connects on a thread of its own (passthrucan) reports the failure here, then
    // falls back to unconnected with that thread still running, and its destructor then aborts
    // the process. Disconnecting it before that stops the thread; the attempt fails once it has
    // closed (see dropDevice()). A failure inside connectDevice() is handled once it returns.
    if (kind == QCanBusDevice::ConnectionError && phase_ == Phase::Connecting && !insideConnectDevice_) {
      phase_ = Phase::ClosingAfterError;
      device_->disconnectDevice();
    }
  });
  connect(device_, &QCanBusDevice::framesReceived, this, [this] { read(); });

  phase_ = Phase::Connecting;
  lastError_.clear();
  attemptTimer_.start(bus_.options_.connectTimeout);
  insideConnectDevice_ = true;
  const bool started = device_->connectDevice();
  insideConnectDevice_ = false;
  QtCanRuntime::instance().stopAtExitBeforeStaticsOf(bus_.options_.device);
  // A refusal may already have been handled through stateChanged while connecting.
  if (!started && phase_ == Phase::Connecting)
    attemptFailed(lastError_.empty() ? "the device refused to connect" : lastError_);
}

void QtCanBus::Link::onDeviceState(QCanBusDevice::CanBusDeviceState state) {
  if (state == QCanBusDevice::ConnectedState && phase_ == Phase::Connecting) {
    attemptTimer_.stop();
    phase_ = Phase::Connected;
    retryDelay_ = bus_.options_.firstRetry;
    bus_.changeState(BusState::Connected);
    if (firstOutcome_) {
      std::exchange(firstOutcome_, {})("");
    } else {
      ++bus_.counters_.reconnects;
      qCInfo(lcCan, "%s: connected again", bus_.options_.device.c_str());
    }
  } else if (state == QCanBusDevice::UnconnectedState) {
    if (phase_ == Phase::Connecting || phase_ == Phase::ClosingAfterError) {
      attemptFailed(lastError_.empty() ? "the connection closed" : lastError_);
    } else if (phase_ == Phase::Connected) {
      const std::string why = lastError_.empty() ? "" : " (" + lastError_ + ")";
      qCWarning(lcCan, "%s: connection lost; reconnecting%s", bus_.options_.device.c_str(), why.c_str());
      attemptFailed("connection lost");
    }
  }
}

void QtCanBus::Link::attemptFailed(const std::string& why) {
  attemptTimer_.stop();
  dropDevice();
  if (firstOutcome_) {
    phase_ = Phase::Closed;
    std::exchange(firstOutcome_, {})(why);
    return;
  }
  bus_.changeState(BusState::Disconnected);
  qCDebug(lcCan, "%s: not connected (%s); next attempt in %lld ms", bus_.options_.device.c_str(), why.c_str(),
          static_cast<long long>(retryDelay_.count()));
  phase_ = Phase::WaitingToRetry;
  retryTimer_.start(retryDelay_);
  retryDelay_ = std::min(2 * retryDelay_, bus_.options_.longestRetry);
}

// Called from the device's own signals too: its deletion must wait for the event loop. A device
// still closing after a connection error is left to finish closing and deletes itself then:
// passthrucan's destructor, met while closing, can wait for ever for its thread.
void QtCanBus::Link::dropDevice() {
  if (device_ == nullptr) return;
  QCanBusDevice* device = std::exchange(device_, nullptr);
  QObject::disconnect(device, nullptr, this, nullptr);
  if (device->state() == QCanBusDevice::ClosingState && phase_ == Phase::ClosingAfterError) {
    device->setParent(nullptr);
    QObject::connect(device, &QCanBusDevice::stateChanged, device, [device](QCanBusDevice::CanBusDeviceState state) {
      if (state == QCanBusDevice::UnconnectedState) device->deleteLater();
    });
  } else {
    if (device->state() != QCanBusDevice::UnconnectedState) device->disconnectDevice();
    device->deleteLater();
  }
}

void QtCanBus::Link::write() {
  for (const Frame& frame : bus_.takeTransmitQueue()) {
    if (phase_ == Phase::Connected && device_->writeFrame(toQt(frame)))
      ++bus_.counters_.sent;
    else
      ++bus_.counters_.writeFailed;
  }
}

void QtCanBus::Link::read() {
  while (device_ != nullptr && device_->framesAvailable() > 0) {
    const QCanBusFrame frame = device_->readFrame();
    if (frame.frameType() == QCanBusFrame::ErrorFrame) {
      ++bus_.counters_.errorFrames;
      if (const auto state = stateFromErrorFrame(frame)) bus_.changeState(*state);
    } else if (const auto classic = fromQt(frame)) {
      bus_.deliver(*classic);
    } else {
      ++bus_.counters_.ignored;
    }
  }
}

QtCanBus::QtCanBus(Options options) : options_(std::move(options)) {}

QtCanBus::Opened QtCanBus::open(Options options) {
  const std::string& device = options.device;
  const auto colon = device.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == device.size())
    return {nullptr, quoted(device) + " is not plugin:interface, such as socketcan:can0 or virtualcan:can0"};
  if (device.substr(0, colon) == "virtualcan") {
    const auto parsed = VirtualCanUrl::parse(std::string_view(device).substr(colon + 1));
    if (!parsed.url) return {nullptr, device + ": " + parsed.error};
  }
  if (runsAQtThreadOfItsOwn(std::string_view(device).substr(0, colon)) && QCoreApplication::instance() == nullptr)
    return {nullptr, device +
                         ": this plugin runs a Qt thread of its own, which Qt serves only in a program with "
                         "a Qt application object: make the QCoreApplication (or QApplication) before the "
                         "bus opens"};
  std::string rateWarning;
  if (device.substr(0, colon) == "socketcan") {
    const std::string name = device.substr(colon + 1);
    const SocketCanVerdict verdict = judgeSocketCan(name, options.bitrate_bps, readSocketCanInterface(name));
    if (!verdict.refusal.empty()) return {nullptr, device + ": " + verdict.refusal};
    rateWarning = verdict.warning;
  }
  const QString plugin = QString::fromStdString(device.substr(0, colon));
  const QString interface = QString::fromStdString(device.substr(colon + 1));

  std::unique_ptr<QtCanBus> bus(new QtCanBus(std::move(options)));
  std::promise<std::string> outcome;
  const bool running = QtCanRuntime::instance().run([&] {
    // The virtual bus's link is a TCP connection on this machine: it never goes through a proxy,
    // and asking the system for one starts a resolver thread for nothing.
    if (plugin == QLatin1String("virtualcan")) QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QStringList installed = QCanBus::instance()->plugins();
    if (!installed.contains(plugin)) {
      outcome.set_value("no Qt CAN plugin '" + plugin.toStdString() +
                        "' (installed: " + installed.join(", ").toStdString() + ")");
      return;
    }
    bus->link_ = new Link(*bus, plugin, interface, [&outcome](const std::string& error) { outcome.set_value(error); });
    bus->link_->attempt();
  });
  const std::string error = running ? outcome.get_future().get() : "the Qt I/O thread has stopped";
  if (!error.empty()) return {nullptr, bus->options_.device + ": " + error};
  if (!rateWarning.empty())
    qCWarning(lcCan, "%s: %s", bus->options_.device.c_str(), rateWarning.c_str());
  else if (bus->options_.bitrate_bps != 0)
    qCDebug(lcCan, "%s: connected, asking for %u bit/s", bus->options_.device.c_str(), bus->options_.bitrate_bps);
  else
    qCDebug(lcCan, "%s: connected, bit rate left to the device", bus->options_.device.c_str());
  return {std::move(bus), {}};
}

QtCanBus::~QtCanBus() {
  if (link_ == nullptr) return;
  // Once the I/O thread has stopped (at exit) the link has gone with it
  // (QtCanRuntime::parentOnIoThread).
  QtCanRuntime::instance().run([this] { delete link_; });
}

std::vector<QtCanBus::Plugin> QtCanBus::installedPlugins() {
  std::vector<Plugin> plugins;
  QtCanRuntime::instance().run([&plugins] {
    for (const QString& name : QCanBus::instance()->plugins()) {
      Plugin plugin{name.toStdString(), {}, {}};
      QString error;
      for (const QCanBusDeviceInfo& device : QCanBus::instance()->availableDevices(name, &error))
        plugin.interfaces.push_back(device.name().toStdString());
      plugin.error = error.toStdString();
      plugins.push_back(std::move(plugin));
    }
  });
  return plugins;
}

bool QtCanBus::send(const Frame& frame) {
  const BusState now = state_.load();
  if (now != BusState::Connected && now != BusState::ErrorPassive) {
    ++counters_.refused;
    return false;
  }
  {
    const std::lock_guard lock(transmitMutex_);
    if (transmit_.size() >= kTransmitDepth) {
      ++counters_.refused;
      return false;
    }
    transmit_.push_back(frame);
    if (transmit_.size() > 1) return true;  // the write for the first one is on its way
  }
  if (!QtCanRuntime::instance().post([link = link_] { link->write(); })) {
    ++counters_.refused;
    return false;
  }
  return true;
}

void QtCanBus::dropUnsent() {
  counters_.unsentDropped += takeTransmitQueue().size();
  // Waits on the I/O thread: a write under way there has handed its frames on by then, and the
  // device is asked to clear them too.
  QtCanRuntime::instance().run([link = link_] { link->clearOutput(); });
}

std::deque<Frame> QtCanBus::takeTransmitQueue() {
  const std::lock_guard lock(transmitMutex_);
  return std::exchange(transmit_, {});
}

void QtCanBus::setReceiver(BusReceiver* receiver) {
  const std::lock_guard lock(receiverMutex_);
  receiver_ = receiver;
}

void QtCanBus::changeState(BusState state) {
  if (state_.exchange(state) == state) return;
  const std::lock_guard lock(receiverMutex_);
  if (receiver_ != nullptr) receiver_->onBusState(state);
}

void QtCanBus::deliver(const Frame& frame) {
  ++counters_.received;
  const std::lock_guard lock(receiverMutex_);
  if (receiver_ != nullptr) receiver_->onFrame(frame);
}

QtCanBus::Counters QtCanBus::counters() const {
  return {counters_.received.load(),   counters_.ignored.load(),      counters_.errorFrames.load(),
          counters_.sent.load(),       counters_.refused.load(),      counters_.writeFailed.load(),
          counters_.reconnects.load(), counters_.unsentDropped.load()};
}

}  // namespace ostrel::can
