#include "platform/ostrel/VirtualRuntime.h"

namespace ostrel::library {

namespace {

// Marks the engine context for as long as engine work runs (nested runs included).
class ContextScope {
 public:
  explicit ContextScope(int& depth) : depth_(depth) { ++depth_; }
  ~ContextScope() { --depth_; }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

VirtualRuntime::VirtualRuntime(std::uint32_t bitrate_bps)
    : bus_({.bitrate_bps = bitrate_bps, .clock = can::SimulatedBus::Clock::Virtual}), engine_(network_.addEngine()) {}

VirtualRuntime::~VirtualRuntime() = default;

void VirtualRuntime::run(const std::function<void()>& task) {
  const ContextScope scope(depth_);
  task();
}

void VirtualRuntime::advance(canopen::Micros span) {
  const ContextScope scope(depth_);
  network_.runFor(span);
}

bool VirtualRuntime::waitFor(const std::function<bool()>& ready, const std::function<bool()>&) {
  const ContextScope scope(depth_);
  return network_.runUntil(ready, network_.now() + std::chrono::duration_cast<canopen::Micros>(kLongestWait));
}

}  // namespace ostrel::library
