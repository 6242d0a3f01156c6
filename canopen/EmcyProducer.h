#pragma once
// The EMCY producer of a device: one emergency frame per error event.
//
// EMCY frame (CiA 301), 8 bytes:
//   byte 0-1  emergency error code, little-endian (0x0000: error reset / no error)
//   byte 2    error register (object 0x1001)
//   byte 3-7  manufacturer-specific error field
// The inhibit time (object 0x1015, 100 µs) spaces the frames; messages raised inside it wait
// in a short queue and go out one per inhibit time. When the queue is full further messages
// are dropped and counted. Nothing is sent while the engine is Stopped.
//
// Runs on the engine's thread; must not outlive the engine.

#include <array>
#include <cstddef>
#include <cstdint>

#include "canopen/Engine.h"
#include "canopen/TimerQueue.h"

namespace ostrel::canopen {

// Emergency error codes for what the PDO services report through their hooks.
namespace emcy {
inline constexpr std::uint16_t kErrorReset = 0x0000;
inline constexpr std::uint16_t kPdoLength = 0x8210;    // PDO not processed due to length error
inline constexpr std::uint16_t kRpdoTimeout = 0x8250;  // RPDO event timer elapsed
}  // namespace emcy

constexpr std::uint16_t defaultEmcyCobId(std::uint8_t nodeId) { return static_cast<std::uint16_t>(0x080 + nodeId); }

using EmcyManufacturerBytes = std::array<std::uint8_t, 5>;

class EmcyProducer {
 public:
  static constexpr std::size_t kQueueDepth = 8;

  EmcyProducer(Engine& engine, std::uint16_t cobId);
  EmcyProducer(const EmcyProducer&) = delete;
  EmcyProducer& operator=(const EmcyProducer&) = delete;

  void setCobId(std::uint16_t cobId) { cobId_ = cobId & can::kMaxId; }
  void setInhibitTime(std::uint16_t inhibit_100us) { inhibit_ = Micros{std::int64_t{inhibit_100us} * 100}; }

  // Sends now, or queues behind the inhibit time; false when dropped (queue full, or Stopped).
  bool send(std::uint16_t errorCode, std::uint8_t errorRegister, const EmcyManufacturerBytes& manufacturer = {});

  std::size_t queued() const { return queued_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  void transmit(const can::Frame& frame, Micros now);
  void onInhibitEnd(Micros now);

  Engine& engine_;
  Timer timer_;
  std::array<can::Frame, kQueueDepth> queue_{};
  std::size_t head_ = 0;
  std::size_t queued_ = 0;
  std::uint64_t dropped_ = 0;
  Micros inhibit_{0};
  Micros nextAllowed_{0};
  std::uint16_t cobId_;
};

}  // namespace ostrel::canopen
