#pragma once
// A receive PDO: frames on its COB-ID are written into the mapped dictionary objects.
//
// Transmission types 0..240 are synchronous: the latest frame is kept and applied at the next
// SYNC (attach the RPDO to a SyncConsumer). 254 and 255 are applied on arrival. Frames are
// processed only while the engine is Operational. A frame shorter than the mapping is ignored
// and counted; the length-error hook lets a device answer it with EMCY 0x8210 (the RPDO does
// not own an EMCY producer). A longer frame is accepted and its extra bytes are ignored.
//
// Event timer (sub-index 5, ms): deadline monitoring. It starts with the first frame received;
// when no frame follows within the period, the timeout hook runs once, until the next frame
// (a device reports it with EMCY 0x8250).
//
// Runs on the engine's thread; must not outlive the engine or the dictionary.

#include <cstdint>
#include <functional>
#include <utility>

#include "canopen/Engine.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/PdoConfig.h"
#include "canopen/PdoMapper.h"
#include "canopen/SyncConsumer.h"
#include "canopen/TimerQueue.h"

namespace ostrel::canopen {

class Rpdo final : private FrameListener, public SyncObserver {
 public:
  struct Counters {
    std::uint64_t applied = 0;         // frames written into the dictionary
    std::uint64_t lengthErrors = 0;    // frames too short for the mapping
    std::uint64_t notOperational = 0;  // frames ignored outside Operational
    std::uint64_t timeouts = 0;        // event-timer deadlines missed
  };
  using AppliedHook = std::function<void(Micros now)>;
  using LengthErrorHook = std::function<void(std::uint8_t receivedBytes, Micros now)>;
  using TimeoutHook = std::function<void(Micros now)>;

  // See configure(); status() tells whether the configuration was taken.
  Rpdo(Engine& engine, ObjectDictionary& od, const PdoConfig& config);
  ~Rpdo();
  Rpdo(const Rpdo&) = delete;
  Rpdo& operator=(const Rpdo&) = delete;

  // Takes a new configuration. A COB-ID with bit 31 set disables the PDO. Errors (the PDO is
  // then disabled): InvalidValue for a COB-ID checkPdoCobId() refuses or a transmission type
  // other than 0..240, 254, 255; the mapping's errors from PdoMapper::compile.
  SdoAbort configure(const PdoConfig& config);
  SdoAbort status() const { return status_; }
  bool enabled() const { return enabled_; }

  void setAppliedHook(AppliedHook hook) { onApplied_ = std::move(hook); }
  void setLengthErrorHook(LengthErrorHook hook) { onLengthError_ = std::move(hook); }
  void setTimeoutHook(TimeoutHook hook) { onTimeout_ = std::move(hook); }

  const Counters& counters() const { return counters_; }

  void onSync(std::uint8_t counter, Micros now) override;
  void onSyncStopped() override { hasPending_ = false; }

 private:
  void onFrame(const can::Frame& frame, Micros now) override;
  void onDeadline(Micros now);
  void apply(const PdoBytes& data, Micros now);
  void disable();

  Engine& engine_;
  ObjectDictionary& od_;
  PdoMapper mapper_;
  Timer deadline_;
  PdoBytes pending_{};
  Micros eventTimer_{0};
  Micros lastReceived_{0};
  AppliedHook onApplied_;
  LengthErrorHook onLengthError_;
  TimeoutHook onTimeout_;
  Counters counters_;
  SdoAbort status_ = SdoAbort::None;
  bool enabled_ = false;
  bool synchronous_ = false;
  bool hasPending_ = false;
};

}  // namespace ostrel::canopen
