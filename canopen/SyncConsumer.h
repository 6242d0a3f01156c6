#pragma once
// SYNC reception: hears the SYNC COB-ID and tells every attached observer (synchronous RPDOs
// and TPDOs, or the application) that a SYNC arrived, with its counter.
//
// SYNC frame (CiA 301): no data, or one byte = the counter (1..overflow value) when the
// producer counts. Observers get counter 0 for a SYNC without a counter. A frame with more data
// is no valid SYNC: it is counted as a length error and not passed on.

#include <cstdint>

#include "canopen/Engine.h"

namespace ostrel::canopen {

inline constexpr std::uint16_t kDefaultSyncCobId = 0x080;

class SyncConsumer;

class SyncObserver {
 public:
  virtual void onSync(std::uint8_t counter, Micros now) = 0;
  // Its consumer stops listening: what waits for a coming SYNC will not see it.
  virtual void onSyncStopped() {}

 protected:
  SyncObserver() = default;
  // Detaches from its consumer, so either side may go first.
  ~SyncObserver();
  SyncObserver(const SyncObserver&) = delete;
  SyncObserver& operator=(const SyncObserver&) = delete;

 private:
  friend class SyncConsumer;
  SyncConsumer* source_ = nullptr;
  SyncObserver* next_ = nullptr;
};

class SyncConsumer final : private FrameListener {
 public:
  explicit SyncConsumer(Engine& engine, std::uint16_t cobId = kDefaultSyncCobId);
  ~SyncConsumer();
  SyncConsumer(const SyncConsumer&) = delete;
  SyncConsumer& operator=(const SyncConsumer&) = delete;

  // Listens on another COB-ID (object 0x1005 bits 0..10).
  void setCobId(std::uint16_t cobId);
  std::uint16_t cobId() const { return cobId_; }

  // A consumer listens from its creation. One that stops hears no SYNC (the engine then
  // takes no SYNC frame at all, which costs its thread no wake-up) and tells its observers.
  void setListening(bool listening);

  // Observers are told in the order they were attached. Attaching one that hears another
  // consumer moves it. An observer may detach itself (not others) while it is told.
  void attach(SyncObserver& observer);
  void detach(SyncObserver& observer);

  std::uint64_t received() const { return received_; }          // SYNCs passed to the observers
  std::uint64_t lengthErrors() const { return lengthErrors_; }  // frames of 2 to 8 bytes, ignored

 private:
  void onFrame(const can::Frame& frame, Micros now) override;

  Engine& engine_;
  SyncObserver* first_ = nullptr;
  std::uint64_t received_ = 0;
  std::uint64_t lengthErrors_ = 0;
  std::uint16_t cobId_;
  bool listening_ = true;
};

}  // namespace ostrel::canopen
