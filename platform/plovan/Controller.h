#pragma once
// The controller the programs run on: its ports (the internal port to the CANopen module and the
// serial ports COM1..COM4) and its digital I/O, a DO module in I/O slot 1 and a DI module in
// I/O slot 2, 16 channels each. The DI inputs are simulated: a lamp test sweeps bits 0..7 and
// bits 8..15 count seconds, so a person sees them change.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/plovan/PortConfig.h"

namespace ostrel::plovan {

class Controller {
 public:
  using Clock = std::function<std::chrono::microseconds()>;
  static constexpr std::uint8_t kDoSlot = 1;
  static constexpr std::uint8_t kDiSlot = 2;
  static constexpr std::uint8_t kChannels = 16;
  static constexpr std::uint8_t kSerialPorts = 4;

  explicit Controller(Clock clock);

  // The process's controller, on the steady clock.
  static Controller& instance();

  // A handle (> 0), or -1 for a malformed configuration, a port the controller lacks, or one
  // already open.
  std::int32_t open(const char* configuration);
  bool close(std::int32_t handle);
  bool isOpen(std::int32_t handle) const;

  std::int32_t readDI(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels, std::uint32_t* value) const;
  std::int32_t readDO(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels, std::uint32_t* value) const;
  std::int32_t writeDO(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels, std::uint32_t value);

  // The CANopen module's own view of the DI module, through the controller rather than a port.
  // While a hold lives, every read of the inputs on the thread that made it gives the inputs of
  // the moment it was made: the module answers a request with the very inputs the application's
  // handler of that request reads. A hold made while the thread holds already keeps the first.
  class InputHold {
   public:
    explicit InputHold(Controller& controller);
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
    std::uint32_t inputs() const { return inputs_; }

   private:
    Controller& controller_;
    std::uint32_t inputs_ = 0;
    bool first_ = false;
  };

 private:
  struct OpenPort {
    std::int32_t handle;
    std::uint8_t port;
    bool operator<(const OpenPort& o) const { return handle < o.handle; }
  };
  std::int32_t check(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t expectedSlot, std::uint8_t channels) const;
  const OpenPort* find(std::int32_t handle) const;
  std::uint32_t inputsNow() const;  // under mutex_

  Clock clock_;
  mutable std::mutex mutex_;
  std::set<OpenPort> open_;
  std::int32_t nextHandle_ = 0x100;  // handles are never reused, so a stale one is refused
  std::uint32_t outputs_ = 0;
  std::map<std::thread::id, std::uint32_t> heldInputs_;
};

}  // namespace ostrel::plovan
