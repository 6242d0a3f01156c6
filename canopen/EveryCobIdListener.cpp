/*
 * Makes one handler hear every COB-ID. It holds an array of one Ear per COB-ID from 0 to
 * can::kMaxId, each pointing back here through owner and subscribed on the engine for its own ID.
 * The destructor unsubscribes each Ear before the array is freed.
 */
#include "canopen/EveryCobIdListener.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace ostrel::canopen {

namespace {
constexpr std::size_t kCobIds = can::kMaxId + 1;
}

EveryCobIdListener::EveryCobIdListener(Engine& engine, Handler handler)
    : engine_(engine), handler_(std::move(handler)), ears_(std::make_unique<Ear[]>(kCobIds)) {
  for (std::size_t id = 0; id < kCobIds; ++id) {
    // owner is set before subscribing, so any frame the Ear receives finds its owner.
    ears_[id].owner = this;
    engine_.subscribe(static_cast<std::uint16_t>(id), ears_[id]);
  }
}

EveryCobIdListener::~EveryCobIdListener() {
  for (std::size_t id = 0; id < kCobIds; ++id) engine_.unsubscribe(ears_[id]);
}

}  // namespace ostrel::canopen
