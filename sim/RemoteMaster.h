#pragma once
// A master that exercises one device now and then, for a console whose module is that device (the
// I/O responder) or watches it: each request and its outcome is reported through a hook.
//
//   SDO read   0x6000 sub 1 (digital inputs 1..8)                every sdoReadPeriod
//   SDO write  0x6200 sub 1 (digital outputs 1..8), one byte:
//              a walking bit over the 8 outputs                  every sdoWritePeriod
//   RPDO       0x200 + node ID, rpdoBytes bytes: a walking bit
//              over their 8 * rpdoBytes bits (little-endian)     every rpdoPeriod
//   RTR        0x180 + node ID with DLC rtrLength; the next data
//              frame on that COB-ID within rtrTimeout answers it  every rtrPeriod
// Each kind runs on its own grid from start(); a period of 0 leaves it out. The SDO requests share
// one client: one that falls due while the other is in progress follows when it ends.
// The k-th write (SDO or RPDO, counted separately from 0) carries step k of its pattern.
//
// Threads and lifetime: every call on the engine's thread; must not outlive the engine. The hook
// runs on that thread and must not destroy the master.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canopen/Engine.h"
#include "canopen/MemberListener.h"
#include "canopen/SdoClient.h"
#include "canopen/TimerQueue.h"

namespace ostrel::sim {

struct RemoteMasterConfig {
  std::uint8_t nodeId = 1;
  canopen::Micros sdoReadPeriod = canopen::fromMillis(1000);
  canopen::Micros sdoWritePeriod = canopen::fromMillis(1000);
  canopen::Micros rpdoPeriod = canopen::fromMillis(500);
  canopen::Micros rtrPeriod = canopen::fromMillis(2000);
  canopen::Micros rtrTimeout = canopen::fromMillis(100);  // below rtrPeriod
  std::uint8_t rpdoBytes = 2;                             // 1..8 (clamped): the device's RPDO1, 16 digital outputs
  std::uint8_t rtrLength = 2;                             // 0..8 (clamped): the device's TPDO1, 16 digital inputs
};

enum class RemoteRequest : std::uint8_t { SdoRead, SdoWrite, Rpdo, Rtr };

struct RemoteResult {
  RemoteRequest request = RemoteRequest::SdoRead;
  canopen::Micros at{0};  // when the outcome was known
  // SDO: the transfer succeeded; RPDO: the frame went out; RTR: an answer came.
  bool ok = false;
  canopen::SdoAbort abort = canopen::SdoAbort::None;  // SDO only
  // SdoRead and Rtr: the data received; SdoWrite and Rpdo: the data sent.
  std::vector<std::uint8_t> data;
};

// One line for a person, e.g. "SDO read 0x6000 sub 1 = 01", "RTR 0x185: no answer".
std::string describe(const RemoteResult& result, std::uint8_t nodeId);

class RemoteMaster {
 public:
  using ResultHook = std::function<void(const RemoteResult&)>;

  RemoteMaster(canopen::Engine& engine, RemoteMasterConfig config, ResultHook hook);
  RemoteMaster(const RemoteMaster&) = delete;
  RemoteMaster& operator=(const RemoteMaster&) = delete;

  // Every kind first falls due one period after this call.
  void start();
  // No new requests; an SDO transfer in progress ends and is reported, a pending RTR is forgotten.
  void stop();

 private:
  struct Periodic {
    canopen::Timer timer;
    canopen::Micros period;
  };

  // Re-arms `periodic` on its grid from start(); a late executor skips requests instead of bursting.
  void rearm(Periodic& periodic, canopen::Micros now);
  void nextSdo();
  void sendRpdo();
  void sendRtr();
  void onTpdo(const can::Frame& frame, canopen::Micros now);
  void report(RemoteRequest request, bool ok, canopen::SdoAbort abort, std::vector<std::uint8_t> data);

  canopen::Engine& engine_;
  RemoteMasterConfig config_;
  ResultHook hook_;
  canopen::SdoClient sdo_;
  canopen::MemberListener<RemoteMaster, &RemoteMaster::onTpdo> tpdoListener_{engine_, *this};
  Periodic sdoRead_;
  Periodic sdoWrite_;
  Periodic rpdo_;
  Periodic rtr_;
  canopen::Timer rtrTimeout_;
  canopen::Micros startedAt_{0};
  std::uint64_t sdoWrites_ = 0;
  std::uint64_t rpdoWrites_ = 0;
  bool readDue_ = false;
  bool writeDue_ = false;
  bool awaitingRtr_ = false;
};

}  // namespace ostrel::sim
