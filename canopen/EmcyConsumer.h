#pragma once
// The EMCY consumer of a master or monitor: watches the EMCY COB-IDs of chosen nodes and
// reports every emergency frame with the node it came from.
//
// EMCY frame (CiA 301): byte 0-1 error code (LE), byte 2 error register, byte 3-7
// manufacturer-specific. A frame shorter than 3 bytes carries no error code and register: it
// is counted as malformed and not reported; missing manufacturer bytes are reported as 0.
//
// Runs on the engine's thread; must not outlive the engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "canopen/EmcyProducer.h"
#include "canopen/Engine.h"

namespace ostrel::canopen {

struct EmcyMessage {
  std::uint8_t nodeId = 0;
  std::uint16_t errorCode = 0;
  std::uint8_t errorRegister = 0;
  EmcyManufacturerBytes manufacturer{};
  Micros time{0};
  friend bool operator==(const EmcyMessage&, const EmcyMessage&) = default;
};

class EmcyConsumer {
 public:
  using Handler = std::function<void(const EmcyMessage&)>;

  EmcyConsumer(Engine& engine, Handler handler);
  ~EmcyConsumer();
  EmcyConsumer(const EmcyConsumer&) = delete;
  EmcyConsumer& operator=(const EmcyConsumer&) = delete;

  // Reports frames on cobId as coming from nodeId; watching a COB-ID again replaces its node.
  // False for a COB-ID above 0x7FF.
  bool watch(std::uint16_t cobId, std::uint8_t nodeId);
  void unwatch(std::uint16_t cobId);

  std::uint64_t malformed() const { return malformed_; }

 private:
  class Watch;
  void onFrame(const Watch& watch, const can::Frame& frame, Micros now);

  Engine& engine_;
  Handler handler_;
  std::vector<std::unique_ptr<Watch>> watches_;
  std::uint64_t malformed_ = 0;
};

}  // namespace ostrel::canopen
