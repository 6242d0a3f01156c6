#pragma once
// The transport contract every CAN bus implementation keeps (simulated, Qt SerialBus).
//
// Threads: send() may be called from any thread. The receiver's callbacks run on the
// transport's own thread (or inside send() for an immediate in-process bus); a receiver
// must only queue the work and must not call send() from inside a callback.

#include <cstdint>
#include <string_view>

#include "can/Frame.h"

namespace ostrel::can {

enum class BusState : std::uint8_t {
  Connected,     // error-active: transmitting and receiving normally
  ErrorPassive,  // error counters above 127: still working, but something is wrong on the wire
  BusOff,        // the controller took itself off the bus
  Disconnected,  // no transport: the device is gone, unplugged, or its server exited
};

std::string_view toString(BusState state);

class BusReceiver {
 public:
  virtual void onFrame(const Frame& frame) = 0;
  virtual void onBusState(BusState state) = 0;

 protected:
  ~BusReceiver() = default;
};

class Bus {
 public:
  virtual ~Bus() = default;
  // Queues one frame for transmission; false when the bus cannot take it (disconnected,
  // bus-off, transmit queue full). A false return is the only loss a sender sees.
  virtual bool send(const Frame& frame) = 0;
  // The receiver must outlive the bus or be replaced by nullptr before it goes away. Once
  // setReceiver() returns, the previous receiver is not called any more (a callback already
  // running has finished), so it may be destroyed.
  virtual void setReceiver(BusReceiver* receiver) = 0;
  virtual BusState state() const = 0;
  // Forgets the frames queued by send() that have not begun transmission. A bus that hands
  // every frame on at once has none.
  virtual void dropUnsent() {}
};

}  // namespace ostrel::can
