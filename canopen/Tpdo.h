#pragma once
// A transmit PDO: the mapped dictionary objects sent on its COB-ID.
//
// Transmission types (sub-index 2):
//   0       acyclic synchronous: an application event is sent at the next SYNC
//   1..240  cyclic synchronous: sent at every n-th SYNC. Counting starts with the first SYNC
//           heard while Operational; when the SYNC carries a counter and the SYNC start value
//           (sub-index 6) is not 0, the SYNC whose counter equals the start value is the first
//           transmission, and every n-th SYNC after it
//   252     synchronous RTR-only: sampled at each SYNC, sent when requested by RTR
//   253     asynchronous RTR-only: sampled and sent when requested by RTR
//   254/255 event-driven: trigger(), a change seen by triggerOnChange(), or the event timer
//           (sub-index 5, ms; restarted by every transmission)
// The inhibit time (sub-index 3, 100 µs) spaces event-driven transmissions: an event within
// it is held back and sent, with the data of that moment, when it ends.
// A remote request is answered for every type unless the COB-ID forbids RTR (bit 30): type
// 252 with the data sampled at the last SYNC (nothing before the first), the others with the
// current data.
// Nothing is sent outside Operational (and nothing at all when the engine only listens).
//
// Runs on the engine's thread; must not outlive the engine or the dictionary.

#include <cstdint>

#include "canopen/Engine.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/PdoConfig.h"
#include "canopen/PdoMapper.h"
#include "canopen/SyncConsumer.h"
#include "canopen/TimerQueue.h"

namespace ostrel::canopen {

enum class TpdoMode : std::uint8_t { SyncAcyclic, SyncCyclic, SyncRtrOnly, RtrOnly, EventDriven };

class Tpdo final : private FrameListener, public SyncObserver {
 public:
  struct Counters {
    std::uint64_t sent = 0;        // frames passed to the engine
    std::uint64_t heldBack = 0;    // events delayed by the inhibit time
    std::uint64_t rtrRefused = 0;  // remote requests on a COB-ID that forbids RTR
  };

  // See configure(); status() tells whether the configuration was taken.
  Tpdo(Engine& engine, ObjectDictionary& od, const PdoConfig& config);
  ~Tpdo();
  Tpdo(const Tpdo&) = delete;
  Tpdo& operator=(const Tpdo&) = delete;

  // Takes a new configuration. A COB-ID with bit 31 set disables the PDO. Errors (the PDO is
  // then disabled): InvalidValue for a COB-ID checkPdoCobId() refuses or a reserved
  // transmission type (241..251); the mapping's errors from PdoMapper::compile.
  SdoAbort configure(const PdoConfig& config);
  SdoAbort status() const { return status_; }
  bool enabled() const { return enabled_; }
  TpdoMode mode() const { return mode_; }

  // An application event: types 254/255 send now (or when the inhibit time ends), type 0 at
  // the next SYNC. Other types and states ignore it.
  void trigger();
  // An event only if the mapped data differ from the last frame sent (change of state).
  void triggerOnChange();

  const Counters& counters() const { return counters_; }

  void onSync(std::uint8_t counter, Micros now) override;
  void onSyncStopped() override;

 private:
  void onFrame(const can::Frame& frame, Micros now) override;
  void onInhibitEnd(Micros now);
  void onEventTimer(Micros now);
  void event(Micros now);
  void transmit(const PdoBytes& data, Micros now);
  bool operational() const { return engine_.nmtState() == NmtState::Operational; }
  void resetSyncState();
  void disable();

  Engine& engine_;
  ObjectDictionary& od_;
  PdoMapper mapper_;
  Timer inhibitTimer_;
  Timer eventTimer_;
  PdoBytes lastSent_{};
  PdoBytes sample_{};  // type 252: taken at the last SYNC
  Micros inhibit_{0};
  Micros eventPeriod_{0};
  Micros nextAllowed_{0};
  Counters counters_;
  SdoAbort status_ = SdoAbort::None;
  std::uint16_t canId_ = 0;
  TpdoMode mode_ = TpdoMode::EventDriven;
  std::uint8_t syncPeriod_ = 0;  // n of types 1..240
  std::uint8_t syncStart_ = 0;
  std::uint8_t syncsCounted_ = 0;  // SYNCs since the last cyclic transmission
  bool waitingForStart_ = false;   // a start value is set and the SYNC counter has not met it
  bool rtrAllowed_ = false;
  bool enabled_ = false;
  bool eventPending_ = false;  // type 0: sent at the next SYNC; 254/255: held back by inhibit
  bool hasSample_ = false;
  bool hasSent_ = false;
};

}  // namespace ostrel::canopen
