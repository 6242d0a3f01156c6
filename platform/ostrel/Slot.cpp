/*
 * Starts and stops the slot's RunningSlot under the exclusive lifecycle lock, refusing both from
 * inside any handler because each would wait for an engine. A start that throws or reports failure
 * stops the services and drops the RunningSlot before returning, so the slot is left not running
 * and can be started again.
 */
#include "platform/ostrel/Slot.h"

namespace ostrel::library {

Slot::~Slot() { shutdown(); }

ResultCode Slot::start(std::uint8_t ownNodeId, std::uint32_t bitrate_bps, bool virtualTime, bool simulatedDevices) {
  if (currentRequest() != nullptr) return ResultCode::InHandler;  // it would wait for its own engine
  const std::unique_lock lock(lifecycle_);
  if (running_) return ResultCode::AlreadyStarted;
  running_ = RunningSlot::create({.slot = number_,
                                  .ownNodeId = ownNodeId,
                                  .bitrate_bps = bitrate_bps,
                                  .virtualTime = virtualTime,
                                  .simulatedDevices = simulatedDevices});
  if (!running_) return ResultCode::BusUnavailable;
  bool started = false;
  // Without the reset on a throw, every later start would be refused with AlreadyStarted.
  try {
    started = running_->startServices();
  } catch (...) {
    running_->stopServices();
    running_.reset();
    throw;
  }
  if (started) return ResultCode::Ok;
  running_->stopServices();
  running_.reset();
  return ResultCode::BusUnavailable;
}

ResultCode Slot::shutdown() {
  if (currentRequest() != nullptr) return ResultCode::InHandler;  // it would wait for its own engine
  const std::unique_lock lock(lifecycle_);
  if (!running_) return ResultCode::NotStarted;
  running_->stopServices();
  running_.reset();
  return ResultCode::Ok;
}

}  // namespace ostrel::library
