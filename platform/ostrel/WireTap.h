#pragma once
// Hears every frame on a virtual network's wire, whoever sent it, through a silent peer engine
// of its own listening on all 2048 COB-IDs. The slot's frame trace in virtual time uses it.

#include <functional>
#include <memory>

#include "canopen/Engine.h"
#include "runtime/VirtualBusNetwork.h"

namespace ostrel::library {

class WireTap {
 public:
  // at: the virtual time the frame's last bit passed.
  using Sink = std::function<void(const can::Frame& frame, canopen::Micros at)>;

  // Must be destroyed before the network.
  WireTap(runtime::VirtualBusNetwork& network, Sink sink);
  ~WireTap();
  WireTap(const WireTap&) = delete;
  WireTap& operator=(const WireTap&) = delete;

 private:
  struct Ear final : canopen::FrameListener {
    void onFrame(const can::Frame& frame, canopen::Micros now) override { tap->sink_(frame, now); }
    WireTap* tap = nullptr;
  };

  canopen::Engine& engine_;
  Sink sink_;
  std::unique_ptr<Ear[]> ears_;
};

}  // namespace ostrel::library
