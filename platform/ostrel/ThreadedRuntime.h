#pragma once
// A slot's engine on its own thread, in real time, on a CAN bus it does not own.

#include <memory>

#include "can/Bus.h"
#include "canopen/ThreadExecutor.h"
#include "platform/ostrel/SlotRuntime.h"

namespace ostrel::library {

class ThreadedRuntime final : public SlotRuntime {
 public:
  static constexpr canopen::Micros kSpinMargin{200};

  // The bus must outlive the runtime. The engine wakes 0.2 ms before each deadline and spins to it:
  // a SYNC producer then keeps its period to tens of microseconds where the kernel's wake-up alone
  // is late by a hundred or more, for a few percent of a core.
  explicit ThreadedRuntime(can::Bus& bus) : executor_(bus, {.spinMargin = kSpinMargin}) {}

  void run(const std::function<void()>& task) override { executor_.call(task); }
  canopen::Engine& engine() override { return executor_.engine(); }
  canopen::ThreadExecutor& executor() { return executor_; }

 protected:
  bool waitFor(const std::function<bool()>&, const std::function<bool()>& block) override { return block(); }

 private:
  canopen::ThreadExecutor executor_;
};

}  // namespace ostrel::library
