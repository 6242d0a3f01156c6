/*
 * Adds a peer engine to the network and subscribes one Ear for each COB-ID from 0 through
 * can::kMaxId, each pointing back at this tap, while the sink is stored for them. The destructor
 * unsubscribes every one of them.
 */
#include "platform/ostrel/WireTap.h"

namespace ostrel::library {

namespace {
constexpr std::size_t kCobIds = can::kMaxId + 1;
}

WireTap::WireTap(runtime::VirtualBusNetwork& network, Sink sink)
    : engine_(network.engine(network.addEngine())), sink_(std::move(sink)), ears_(std::make_unique<Ear[]>(kCobIds)) {
  for (std::size_t id = 0; id < kCobIds; ++id) {
    ears_[id].tap = this;
    engine_.subscribe(static_cast<std::uint16_t>(id), ears_[id]);
  }
}

WireTap::~WireTap() {
  for (std::size_t id = 0; id < kCobIds; ++id) engine_.unsubscribe(ears_[id]);
}

}  // namespace ostrel::library
