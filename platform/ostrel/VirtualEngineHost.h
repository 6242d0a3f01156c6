#pragma once
// Simulated devices in virtual time: each on a peer engine of a slot's VirtualRuntime, run by the
// thread that runs the slot.

#include <vector>

#include "platform/ostrel/VirtualRuntime.h"
#include "sim/EngineHost.h"

namespace ostrel::library {

class VirtualEngineHost final : public sim::EngineHost {
 public:
  explicit VirtualEngineHost(VirtualRuntime& runtime) : runtime_(runtime) {}

  std::size_t addEngine() override {
    engines_.push_back(&runtime_.addPeerEngine());
    return engines_.size() - 1;
  }
  void runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) override {
    canopen::Engine& engine = *engines_.at(number);
    runtime_.run([&] { task(engine); });
  }

 private:
  VirtualRuntime& runtime_;
  std::vector<canopen::Engine*> engines_;
};

}  // namespace ostrel::library
