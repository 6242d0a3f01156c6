/*
 * Reports the EMCY frames of chosen COB-IDs to a handler. Each watched COB-ID has its own
 * heap-held Watch listener in watches_, subscribed on the engine. The Watch passes its frames back
 * to EmcyConsumer::onFrame, which decodes them and tags them with that Watch's node ID. Heap
 * allocation keeps a Watch at a fixed address while watches_ grows. The destructor unsubscribes
 * every Watch before it is freed.
 */
#include "canopen/EmcyConsumer.h"

#include <algorithm>

namespace ostrel::canopen {

// One watched COB-ID: the engine hands a listener the frames of one COB-ID only.
class EmcyConsumer::Watch final : public FrameListener {
 public:
  Watch(EmcyConsumer& owner, std::uint16_t cob, std::uint8_t node) : consumer(owner), cobId(cob), nodeId(node) {}
  void onFrame(const can::Frame& frame, Micros now) override { consumer.onFrame(*this, frame, now); }

  EmcyConsumer& consumer;
  std::uint16_t cobId;
  std::uint8_t nodeId;
};

EmcyConsumer::EmcyConsumer(Engine& engine, Handler handler) : engine_(engine), handler_(std::move(handler)) {}

EmcyConsumer::~EmcyConsumer() {
  for (const auto& w : watches_) engine_.unsubscribe(*w);
}

bool EmcyConsumer::watch(std::uint16_t cobId, std::uint8_t nodeId) {
  if (cobId > can::kMaxId) return false;
  // Watching a COB-ID again only changes its node ID, so there is never a second subscription for
  // the same COB-ID.
  const auto it = std::find_if(watches_.begin(), watches_.end(), [&](const auto& w) { return w->cobId == cobId; });
  if (it != watches_.end()) {
    (*it)->nodeId = nodeId;
    return true;
  }
  watches_.push_back(std::make_unique<Watch>(*this, cobId, nodeId));
  engine_.subscribe(cobId, *watches_.back());
  return true;
}

void EmcyConsumer::unwatch(std::uint16_t cobId) {
  const auto it = std::find_if(watches_.begin(), watches_.end(), [&](const auto& w) { return w->cobId == cobId; });
  if (it == watches_.end()) return;
  // Unsubscribed before erasing, because the engine keeps a pointer to the Watch.
  engine_.unsubscribe(**it);
  watches_.erase(it);
}

void EmcyConsumer::onFrame(const Watch& watch, const can::Frame& frame, Micros now) {
  // Remote frames are ignored and not counted as malformed.
  if (frame.remote()) return;
  if (frame.size() < 3) {
    ++malformed_;
    return;
  }
  // EMCY: byte 0-1 error code (LE), byte 2 error register, byte 3-7 manufacturer-specific.
  const auto b = frame.data();
  EmcyMessage m;
  m.nodeId = watch.nodeId;
  m.errorCode = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  m.errorRegister = b[2];
  // Copies bytes 3 onward up to the frame's size. Any manufacturer bytes the frame lacks stay 0,
  // and a 3-byte frame copies none.
  std::copy(b.begin() + 3, b.end(), m.manufacturer.begin());  // at most 5: size() <= 8
  m.time = now;
  if (handler_) handler_(m);
}

}  // namespace ostrel::canopen
