#pragma once
// Engines each on a thread of its own, in real time: a slot's engine on its bus, or simulated
// devices on endpoints of a simulated wire. Destroy what runs on an engine (through runOn)
// before the host.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "can/Bus.h"
#include "can/SimulatedBus.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineThread.h"

namespace ostrel::runtime {

class ThreadedHost final : public EngineHost {
 public:
  // addEngine() joins each engine to `wire` on an endpoint of its own.
  explicit ThreadedHost(can::SimulatedBus& wire) : wire_(&wire) {}
  // Engine 0 on `bus`, which outlives the host; a host made so has room for no other engine.
  ThreadedHost(can::Bus& bus, EngineThread::Options options);
  ~ThreadedHost() override;
  ThreadedHost(const ThreadedHost&) = delete;
  ThreadedHost& operator=(const ThreadedHost&) = delete;

  std::size_t addEngine() override;
  void runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) override;
  EngineThread& thread(std::size_t number) { return *members_.at(number).thread; }

 protected:
  bool waitFor(const std::function<bool()>&, const std::function<bool()>& block) override { return block(); }

 private:
  struct Member {
    std::unique_ptr<can::SimulatedEndpoint> endpoint;  // none for an engine on the given bus
    std::unique_ptr<EngineThread> thread;
  };
  can::SimulatedBus* wire_ = nullptr;
  std::vector<Member> members_;
};

}  // namespace ostrel::runtime
