#pragma once
// Hears every frame on a virtual network's wire, whoever sent it, through a silent peer engine
// of its own listening on every COB-ID. The slot's frame trace in virtual time uses it.

#include <utility>

#include "canopen/Engine.h"
#include "canopen/EveryCobIdListener.h"
#include "runtime/VirtualBusNetwork.h"

namespace ostrel::library {

class WireTap {
 public:
  // at: the virtual time the frame's last bit passed.
  using Sink = canopen::EveryCobIdListener::Handler;

  // Must be destroyed before the network.
  WireTap(runtime::VirtualBusNetwork& network, Sink sink)
      : engine_(network.engine(network.addEngine())), ears_(engine_, std::move(sink)) {}

 private:
  canopen::Engine& engine_;
  canopen::EveryCobIdListener ears_;
};

}  // namespace ostrel::library
