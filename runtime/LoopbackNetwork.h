#pragma once
// Engines in one process joined by an ideal wire in virtual time: a frame sent by one engine
// reaches every other engine, in send order, at the virtual time it was sent. Used by tests,
// fuzzing and the inline benchmarks; nothing here reads a clock or sleeps.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canopen/Engine.h"

namespace ostrel::runtime {

class LoopbackNetwork {
 public:
  // Decides per frame whether the wire carries it (false: lost on the wire).
  using WireFilter = std::function<bool(const can::Frame&)>;

  LoopbackNetwork() = default;
  LoopbackNetwork(const LoopbackNetwork&) = delete;
  LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

  canopen::Engine& addEngine();
  canopen::Engine& engine(std::size_t i) { return nodes_[i]->engine; }

  // Delivers every frame in flight (and those they cause) at the current time.
  void settle();
  // Advances virtual time to `until`, firing timers and delivering frames in time order.
  void runUntil(canopen::Micros until);
  void runFor(canopen::Micros span) { runUntil(now_ + span); }
  canopen::Micros now() const { return now_; }

  // Injects a frame as if a foreign node had sent it; the wire filter does not apply.
  void inject(const can::Frame& frame);

  void setFilter(WireFilter filter) { filter_ = std::move(filter); }
  // Every frame that crossed the wire, in candump notation ("601#4000100000000000"), and those
  // awaiting a reply, unless recording is off (benchmarks).
  void setRecording(bool on) { recording_ = on; }
  const std::vector<std::string>& wire() const { return wire_; }
  std::vector<std::string> takeWire() { return std::exchange(wire_, {}); }
  // The frames sent with a reply coming at once (canopen::Reply::Follows), in the order sent.
  const std::vector<std::string>& awaitingReply() const { return awaitingReply_; }

 private:
  struct Node final : canopen::FrameSink {
    Node(LoopbackNetwork& net, std::size_t index) : network(net), self(index), engine(*this) {}
    void send(const can::Frame& frame) override {
      lastSent = frame;
      network.carry(frame, self);
    }
    void replyFollows() override {
      if (network.recording_) network.awaitingReply_.push_back(lastSent.toString());
    }
    LoopbackNetwork& network;
    std::size_t self;
    can::Frame lastSent;
    canopen::Engine engine;
  };
  struct InFlight {
    can::Frame frame;
    std::size_t sender;
  };
  static constexpr std::size_t kForeign = static_cast<std::size_t>(-1);

  void carry(const can::Frame& frame, std::size_t sender);

  std::vector<std::unique_ptr<Node>> nodes_;
  std::deque<InFlight> inFlight_;
  std::vector<std::string> wire_;
  std::vector<std::string> awaitingReply_;
  WireFilter filter_;
  canopen::Micros now_{0};
  bool recording_ = true;
};

}  // namespace ostrel::runtime
