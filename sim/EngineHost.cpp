#include "sim/EngineHost.h"

namespace ostrel::sim {

ThreadedEngineHost::~ThreadedEngineHost() {
  // Threads first (they detach from their endpoints), then the endpoints leave the wire.
  for (Member& m : members_) m.executor.reset();
}

std::size_t ThreadedEngineHost::addEngine() {
  Member m;
  m.endpoint = wire_.attach();
  m.executor = std::make_unique<canopen::ThreadExecutor>(*m.endpoint);
  members_.push_back(std::move(m));
  return members_.size() - 1;
}

void ThreadedEngineHost::runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) {
  canopen::ThreadExecutor& executor = *members_.at(number).executor;
  executor.call([&] { task(executor.engine()); });
}

}  // namespace ostrel::sim
