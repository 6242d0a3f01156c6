#pragma once
// Joins two CAN buses: every frame received on one is sent on the other. The simulated network
// runs on a simulated wire of its own; a bridge to a Qt CAN device puts it on a real bus.
//
// Frames are handed over by the bridge's own thread, so no bus is called from inside another's
// callback (the Bus contract). Frames one side refuses are counted. Both buses must outlive it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "can/Bus.h"

namespace ostrel::sim {

class BusBridge {
 public:
  BusBridge(can::Bus& a, can::Bus& b);
  ~BusBridge();
  BusBridge(const BusBridge&) = delete;
  BusBridge& operator=(const BusBridge&) = delete;

  std::uint64_t refused() const { return refused_; }

 private:
  struct Side final : can::BusReceiver {
    Side(BusBridge& b, can::Bus& from, can::Bus& to) : bridge(b), source(from), target(to) {}
    void onFrame(const can::Frame& frame) override { bridge.enqueue(target, frame); }
    void onBusState(can::BusState) override {}
    BusBridge& bridge;
    can::Bus& source;
    can::Bus& target;
  };
  struct Pending {
    can::Bus* target;
    can::Frame frame;
  };
  void enqueue(can::Bus& target, const can::Frame& frame);
  void run();

  Side toB_;
  Side toA_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::atomic<std::uint64_t> refused_{0};
  std::thread thread_;
};

}  // namespace ostrel::sim
