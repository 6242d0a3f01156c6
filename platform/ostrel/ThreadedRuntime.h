#pragma once
// A slot's engine on its own thread, in real time, on a CAN bus it does not own.

#include <memory>

#include "can/Bus.h"
#include "canopen/ThreadExecutor.h"
#include "platform/ostrel/SlotRuntime.h"

namespace ostrel::library {

class ThreadedRuntime final : public SlotRuntime {
 public:
  // The bus must outlive the runtime.
  explicit ThreadedRuntime(can::Bus& bus) : executor_(bus) {}

  void run(const std::function<void()>& task) override { executor_.call(task); }
  canopen::Engine& engine() override { return executor_.engine(); }
  canopen::ThreadExecutor& executor() { return executor_; }

 protected:
  bool waitFor(const std::function<bool()>&, const std::function<bool()>& block) override { return block(); }

 private:
  canopen::ThreadExecutor executor_;
};

}  // namespace ostrel::library
