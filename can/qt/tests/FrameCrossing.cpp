#include "can/qt/tests/FrameCrossing.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace ostrel::can::test {
namespace {

using namespace std::chrono_literals;

// The last frame a bus received, for the test thread to wait on.
class Inbox : public BusReceiver {
 public:
  void onFrame(const Frame& frame) override {
    const std::lock_guard lock(mutex_);
    last_ = frame.toString();
    changed_.notify_all();
  }
  void onBusState(BusState) override {}
  // Guards against a hang only: frames cross a TCP connection on this machine.
  bool waitFor(const std::string& frame) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 200ms, [&] { return last_ == frame; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string last_;
};

}  // namespace

bool framesCross(Bus& from, Bus& to) {
  Inbox inbox;
  to.setReceiver(&inbox);
  bool crossed = false;
  for (std::uint8_t attempt = 0; attempt < 50 && !crossed; ++attempt) {
    const std::array<std::uint8_t, 1> data{attempt};
    crossed = from.send(*Frame::make(0x181, data)) && inbox.waitFor(Frame::make(0x181, data)->toString());
  }
  to.setReceiver(nullptr);
  return crossed;
}

}  // namespace ostrel::can::test
