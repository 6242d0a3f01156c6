#pragma once
// A slot's engine and its simulated peers on one bit-timed simulated bus in virtual time. The
// thread that calls in runs the network: a waiting operation runs it until its answer is there,
// and advance() lets time pass. Single-threaded: one thread at a time calls in.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "can/SimulatedBus.h"
#include "canopen/VirtualBusNetwork.h"
#include "platform/ostrel/SlotRuntime.h"

namespace ostrel::library {

class VirtualRuntime final : public SlotRuntime {
 public:
  explicit VirtualRuntime(std::uint32_t bitrate_bps);
  ~VirtualRuntime() override;

  void run(const std::function<void()>& task) override;
  canopen::Engine& engine() override { return engine_; }

  // Another engine on the same bus, for a simulated device or master.
  canopen::Engine& addPeerEngine() { return network_.addEngine(); }
  // Lets virtual time pass, running everything due.
  void advance(canopen::Micros span);
  canopen::Micros now() const { return network_.now(); }

 protected:
  bool waitFor(const std::function<bool()>& ready, const std::function<bool()>& block) override;

 private:
  can::SimulatedBus bus_;
  canopen::VirtualBusNetwork network_{bus_};
  canopen::Engine& engine_;
};

}  // namespace ostrel::library
