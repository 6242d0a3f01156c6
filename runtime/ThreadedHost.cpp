/*
 * Owns one EngineThread per engine, each on the given bus or on an endpoint of the simulated wire;
 * runOn hands a task to that engine's thread through call.
 */
#include "runtime/ThreadedHost.h"

#include <stdexcept>

namespace ostrel::runtime {

ThreadedHost::ThreadedHost(can::Bus& bus, EngineThread::Options options) {
  // Engine 0 gets no endpoint, and wire_ stays null, so a later addEngine throws.
  members_.push_back({nullptr, std::make_unique<EngineThread>(bus, options)});
}

ThreadedHost::~ThreadedHost() {
  // Threads first (they detach from their buses), then the endpoints leave the wire.
  for (Member& m : members_) m.thread.reset();
}

std::size_t ThreadedHost::addEngine() {
  if (wire_ == nullptr) throw std::logic_error("ThreadedHost: an engine added to a host that has no wire");
  Member m;
  m.endpoint = wire_->attach();
  m.thread = std::make_unique<EngineThread>(*m.endpoint);
  members_.push_back(std::move(m));
  return members_.size() - 1;
}

void ThreadedHost::runOn(std::size_t number, const std::function<void(canopen::Engine&)>& task) {
  EngineThread& thread = *members_.at(number).thread;
  thread.call([&] { task(thread.engine()); });
}

}  // namespace ostrel::runtime
