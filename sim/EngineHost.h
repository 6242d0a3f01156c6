#pragma once
// Where the pieces of a simulated network run: each on an engine of its own that the host
// provides, with its context (a thread, or the one thread of a virtual-time network). The
// network creates and destroys everything of a piece through runOn(), on that piece's context.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "can/SimulatedBus.h"
#include "canopen/ThreadExecutor.h"

namespace ostrel::sim {

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // A new engine on the network; returns its number.
  virtual std::size_t addEngine() = 0;
  // Runs task with engine `number` on its context and returns when it has run.
  virtual void runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) = 0;
};

// Each engine on its own thread in real time, on an endpoint of a simulated wire. Destroy the
// pieces (through runOn) before the host.
class ThreadedEngineHost final : public EngineHost {
 public:
  explicit ThreadedEngineHost(can::SimulatedBus& wire) : wire_(wire) {}
  ~ThreadedEngineHost() override;

  std::size_t addEngine() override;
  void runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) override;

 private:
  struct Member {
    std::unique_ptr<can::SimulatedEndpoint> endpoint;
    std::unique_ptr<canopen::ThreadExecutor> executor;
  };
  can::SimulatedBus& wire_;
  std::vector<Member> members_;
};

}  // namespace ostrel::sim
