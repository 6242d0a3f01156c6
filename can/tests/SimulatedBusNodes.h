#pragma once
// What the simulated-bus tests attach to a bus: an endpoint with a receiver recording every
// frame, its bus time and the thread that delivered it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "can/SimulatedBus.h"

namespace ostrel::can::test {

using Arrival = std::pair<SimulatedBus::Time, std::string>;

inline Frame parsed(std::string_view candump) { return Frame::parse(candump).value(); }

// Everything one endpoint hears, with the bus time of arrival. Callbacks run under the bus
// lock, so a real-clock test may read it once the senders are done or waitFor() returned.
class Recorder : public BusReceiver {
 public:
  explicit Recorder(const SimulatedBus& bus) : bus_(bus) {}
  void onFrame(const Frame& frame) override {
    const std::lock_guard lock(mutex_);
    arrivals.emplace_back(bus_.now(), frame.toString());
    thread = std::this_thread::get_id();
    changed_.notify_all();
  }
  void onBusState(BusState state) override {
    const std::lock_guard lock(mutex_);
    states.push_back(state);
  }
  std::vector<std::string> frames() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& a : arrivals) out.push_back(a.second);
    return out;
  }
  // For real-clock tests: the timeout only guards against a hang.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds{10}, [&] { return arrivals.size() >= count; });
  }

  std::vector<Arrival> arrivals;
  std::vector<BusState> states;
  std::thread::id thread;

 private:
  const SimulatedBus& bus_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
};

struct Node {
  explicit Node(SimulatedBus& bus) : rx(bus), endpoint(bus.attach()) { endpoint->setReceiver(&rx); }
  bool send(std::string_view candump) { return endpoint->send(parsed(candump)); }
  Recorder rx;  // declared first: outlives the endpoint that calls it
  std::unique_ptr<SimulatedEndpoint> endpoint;
};

inline std::vector<std::unique_ptr<Node>> attachNodes(SimulatedBus& bus, std::size_t count) {
  std::vector<std::unique_ptr<Node>> nodes;
  for (std::size_t i = 0; i < count; ++i) nodes.push_back(std::make_unique<Node>(bus));
  return nodes;
}

}  // namespace ostrel::can::test
