#pragma once
// One of the module's eight slots: started and shut down under an exclusive lock, used by every
// other operation under a shared one. A handler of the slot runs on its engine context (the
// engine thread, or in virtual time the thread using the slot), so the operations it calls use
// the slot without locking again, and those that would wait for the engine are refused with
// InHandler. A handler reaches no other slot (InHandler): its engine might be waiting for this one.

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "platform/ostrel/RequestContext.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/RunningSlot.h"

namespace ostrel::library {

class Slot {
 public:
  explicit Slot(std::uint8_t number) : number_(number) {}
  // Shuts the slot down if it runs.
  ~Slot();
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  ResultCode start(std::uint8_t ownNodeId, std::uint32_t bitrate_bps, bool virtualTime, bool simulatedDevices);
  ResultCode shutdown();

  // op(RunningSlot&) -> ResultCode on the running slot; NotStarted when it does not run.
  template <class Op>
  ResultCode use(Op&& op) {
    if (inHandlerOf(number_)) return op(*running_);
    // Another slot's engine may be waiting for this thread's: two handlers calling each other's
    // slots would wait for each other for ever.
    if (currentRequest() != nullptr) return ResultCode::InHandler;
    const std::shared_lock lock(lifecycle_);
    return running_ ? op(*running_) : ResultCode::NotStarted;
  }
  // As use(), for an operation that waits for the engine: InHandler inside a handler of the slot.
  template <class Op>
  ResultCode useWaiting(Op&& op) {
    if (inHandlerOf(number_)) return ResultCode::InHandler;
    return use(op);
  }

 private:
  const std::uint8_t number_;
  std::shared_mutex lifecycle_;
  std::unique_ptr<RunningSlot> running_;
};

}  // namespace ostrel::library
