#pragma once
// Any installed Qt SerialBus CAN plugin behind the Bus contract: "socketcan:can0",
// "virtualcan:can0", "virtualcan:tcp://127.0.0.1:40001/can1", "peakcan:usb0", ...
//
// Threads: the device lives on the process-wide Qt I/O thread (QtCanRuntime), which also runs the
// receiver's callbacks; the caller needs no QCoreApplication, and may make one at any time
// (QtCanRuntime.h). send()
// may be called from any thread, including from inside a callback: it queues the frame for the
// I/O thread. Callbacks of all Qt buses share that one thread, so a receiver must only queue work.
// Neither setReceiver() nor the destructor may be called from inside a callback.
//
// Connection: open() returns once the device is connected, or the reason it is not. A later
// loss (the device is unplugged, the virtualcan server's process exits) is reported as
// BusState::Disconnected and the bus reconnects by itself, retrying after 100 ms and doubling
// up to 2 s, until it is Connected again. Nothing is lost silently: while disconnected send()
// returns false, and a frame accepted just before the loss is counted as writeFailed.
//
// virtualcan: a process hosts at most one virtualcan server, on the first loopback port on
// which it opened a bus while the port was free; it serves until the process exits. Use
// tcp://127.0.0.1:<port>/can0 or can1 (a host name such as localhost starts no server); open()
// refuses any other interface (VirtualCanUrl.h) rather than let the plugin pick another bus.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "can/Bus.h"
#include "can/Frame.h"

namespace ostrel::can {

class QtCanBus final : public Bus {
 public:
  // Frames queued for the I/O thread at most; send() refuses more.
  static constexpr std::size_t kTransmitDepth = 1024;

  struct Options {
    std::string device;                              // "plugin:interface"
    std::uint32_t bitrate_bps = 0;                   // 0: leave the rate to the device; ignored by plugins without one
    std::chrono::milliseconds connectTimeout{5000};  // for open() and for each reconnection attempt
    std::chrono::milliseconds firstRetry{100};
    std::chrono::milliseconds longestRetry{2000};
  };

  struct Counters {
    std::uint64_t received = 0;       // classic frames received (handed to the receiver, if any)
    std::uint64_t ignored = 0;        // frames from the device that are no classic base frame
    std::uint64_t errorFrames = 0;    // controller error frames (some change state())
    std::uint64_t sent = 0;           // frames the device took for writing
    std::uint64_t refused = 0;        // send() returned false: not connected or queue full
    std::uint64_t writeFailed = 0;    // accepted by send(), then refused by the device: lost
    std::uint64_t reconnects = 0;     // times the connection came back after a loss
    std::uint64_t unsentDropped = 0;  // accepted by send(), then dropped by dropUnsent()
  };

  // Either a connected bus or, with no bus, the reason in words.
  struct Opened {
    std::unique_ptr<QtCanBus> bus;
    std::string error;
  };
  static Opened open(Options options);

  // The Qt CAN plugins installed, each with the interfaces it can see now (what to write after
  // "plugin:"), or why it cannot tell.
  struct Plugin {
    std::string name;
    std::vector<std::string> interfaces;
    std::string error;
  };
  static std::vector<Plugin> installedPlugins();

  // Closes the device; no callback runs once this returns. Once exit has begun the device went
  // with the I/O thread (QtCanRuntime.h).
  ~QtCanBus() override;
  QtCanBus(const QtCanBus&) = delete;
  QtCanBus& operator=(const QtCanBus&) = delete;

  bool send(const Frame& frame) override;
  void setReceiver(BusReceiver* receiver) override;
  BusState state() const override { return state_.load(); }
  // Frames not yet handed to the device are dropped, and the device is asked to clear its own
  // output queue before this returns (a plugin that cannot clear it still sends what it holds).
  // Not from a receiver's callback: it waits for the I/O thread.
  void dropUnsent() override;

  Counters counters() const;
  const Options& options() const { return options_; }

 private:
  class Link;  // the Qt side, living on the I/O thread
  explicit QtCanBus(Options options);

  // I/O thread: what the Link reports.
  void changeState(BusState state);
  void deliver(const Frame& frame);
  std::deque<Frame> takeTransmitQueue();

  const Options options_;
  Link* link_ = nullptr;  // created, used and deleted on the I/O thread
  std::atomic<BusState> state_{BusState::Disconnected};
  std::mutex transmitMutex_;
  std::deque<Frame> transmit_;  // guarded by transmitMutex_
  std::mutex receiverMutex_;    // held while a callback runs
  BusReceiver* receiver_ = nullptr;

  struct AtomicCounters {
    std::atomic<std::uint64_t> received{0}, ignored{0}, errorFrames{0}, sent{0}, refused{0}, writeFailed{0},
        reconnects{0}, unsentDropped{0};
  } counters_;
};

}  // namespace ostrel::can
