#pragma once
// A bus whose frames, sent and received, also go to a frame trace, stamped with the wall clock.
// Sits between a slot's threaded runtime and the bus its binding opened.

#include <atomic>
#include <cstdint>

#include "can/Bus.h"
#include "platform/ostrel/FrameTrace.h"

namespace ostrel::library {

class TracedBus final : public can::Bus, private can::BusReceiver {
 public:
  // Both must outlive this bus.
  TracedBus(can::Bus& inner, FrameTrace& trace, std::uint8_t slot) : inner_(inner), trace_(trace), slot_(slot) {}
  TracedBus(const TracedBus&) = delete;
  TracedBus& operator=(const TracedBus&) = delete;

  bool send(const can::Frame& frame) override;
  void setReceiver(can::BusReceiver* receiver) override;
  can::BusState state() const override { return inner_.state(); }
  void dropUnsent() override { inner_.dropUnsent(); }

 private:
  void onFrame(const can::Frame& frame) override;
  void onBusState(can::BusState state) override;
  void record(const can::Frame& frame);

  can::Bus& inner_;
  FrameTrace& trace_;
  const std::uint8_t slot_;
  std::atomic<can::BusReceiver*> receiver_{nullptr};
};

}  // namespace ostrel::library
