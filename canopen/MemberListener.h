#pragma once
// A FrameListener that forwards to a member function and unsubscribes itself when destroyed,
// so that one service can hear several COB-IDs (one MemberListener each).

#include <cstdint>

#include "canopen/Engine.h"

namespace ostrel::canopen {

template <class Owner, void (Owner::*Handler)(const can::Frame&, Micros)>
class MemberListener final : public FrameListener {
 public:
  MemberListener(Engine& engine, Owner& owner) : engine_(engine), owner_(owner) {}
  ~MemberListener() { engine_.unsubscribe(*this); }
  MemberListener(const MemberListener&) = delete;
  MemberListener& operator=(const MemberListener&) = delete;

  void listen(std::uint16_t cobId) { engine_.subscribe(cobId, *this); }
  void stop() { engine_.unsubscribe(*this); }
  void onFrame(const can::Frame& frame, Micros now) override { (owner_.*Handler)(frame, now); }

 private:
  Engine& engine_;
  Owner& owner_;
};

}  // namespace ostrel::canopen
