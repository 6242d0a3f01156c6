#pragma once
// A plant's simple NMT master, so that a bus whose console only listens still has traffic to see:
// it starts the devices it is given, produces SYNC and drives their outputs in a visible pattern.
//
//   NMT      start(): "start remote node" to every device; afterwards each boot-up a device sends
//            (power-on or reset) is answered with its start command as well
//   SYNC     COB-ID 0x080, without counter, every syncPeriod from start()
//   outputs  every outputPeriod from start(), to each device, in the CiA 401 default mapping:
//            RPDO1 (0x200 + node ID, 2 bytes) digital outputs 1..16, a walking bit (sim/Patterns.h)
//            RPDO2 (0x300 + node ID, 8 bytes) analog outputs 1..4, INTEGER16 sawtooths
//            The k-th write (from 0) carries step k of both patterns.
//
// Threads and lifetime: every call on the engine's thread; must not outlive the engine. The engine
// is a master's (no NmtSlave on it), so the frames go out in any NMT state.

#include <cstdint>
#include <memory>
#include <vector>

#include "canopen/Engine.h"
#include "canopen/MemberListener.h"
#include "canopen/NmtMaster.h"
#include "canopen/SyncProducer.h"
#include "canopen/TimerQueue.h"

namespace ostrel::sim {

struct PlantMasterConfig {
  std::vector<std::uint8_t> nodes;                           // node IDs 1..127
  canopen::Micros syncPeriod = canopen::fromMillis(100);     // 0: no SYNC
  canopen::Micros outputPeriod = canopen::fromMillis(1000);  // 0: no RPDOs
};

class PlantMaster {
 public:
  PlantMaster(canopen::Engine& engine, PlantMasterConfig config);
  PlantMaster(const PlantMaster&) = delete;
  PlantMaster& operator=(const PlantMaster&) = delete;

  void start();
  // Ends SYNC and the output writes and stops answering boot-ups; the devices keep their state.
  void stop();
  bool running() const { return running_; }
  // Output writes done since start() (each to every device).
  std::uint64_t outputWrites() const { return outputWrites_; }

 private:
  void onErrorControl(const can::Frame& frame, canopen::Micros now);
  void onOutputTick(canopen::Micros now);
  void writeOutputs(std::uint8_t nodeId);

  using BootListener = canopen::MemberListener<PlantMaster, &PlantMaster::onErrorControl>;

  canopen::Engine& engine_;
  PlantMasterConfig config_;
  canopen::NmtMaster nmt_;
  canopen::SyncProducer sync_;
  canopen::Timer outputTimer_;
  std::vector<std::unique_ptr<BootListener>> bootListeners_;
  canopen::Micros startedAt_{0};
  std::uint64_t outputWrites_ = 0;
  bool running_ = false;
};

}  // namespace ostrel::sim
