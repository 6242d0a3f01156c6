/*
 * Keeps the last data frame seen on each declared PDO COB-ID and, per node and direction, the
 * COB-IDs declared for it, all under the shared mutex. declare() creates an Entry that subscribes
 * to the engine, or moves an existing one to another node's list. dropNode() destroys a node's
 * entries, and their destructor unsubscribes them. onFrame() stores frames on the engine thread,
 * while requestLength() and take() read them from any thread.
 */
#include "platform/ostrel/PdoStore.h"

namespace ostrel::library {

void PdoStore::Entry::onFrame(const can::Frame& frame, canopen::Micros) {
  if (frame.remote()) return;  // a request for the PDO, not its data
  const std::lock_guard lock(store.mutex_);
  last.data = frame.padded();
  last.length = frame.size();
  last.fresh = true;
  // Unlike fresh, received stays set after take(), so later reads still find the last frame.
  received = true;
}

bool PdoStore::declare(std::uint8_t nodeId, PdoDirection direction, std::uint16_t cobId, std::uint8_t mappedBytes) {
  if (cobId >= kMaxCobIds || nodeId == 0 || nodeId > 127) return false;
  const std::lock_guard lock(mutex_);
  std::unique_ptr<Entry>& slot = entries_[cobId];
  if (slot == nullptr) {
    slot = std::make_unique<Entry>(*this, nodeId, direction, mappedBytes);
    engine_.subscribe(cobId, *slot);
  } else {
    // Removes the COB-ID from its previous node's list before appending it below, so it sits in
    // one list only; the Entry and its last data remain.
    std::erase(listOf(slot->nodeId, slot->direction), cobId);
  }
  slot->nodeId = nodeId;
  slot->direction = direction;
  slot->mapped = mappedBytes;
  listOf(nodeId, direction).push_back(cobId);
  return true;
}

void PdoStore::dropNode(std::uint8_t nodeId) {
  const std::lock_guard lock(mutex_);
  if (nodeId >= declared_.size()) return;
  for (CobIdList& list : declared_[nodeId]) {
    for (const std::uint16_t cobId : list) entries_[cobId].reset();
    list.clear();
  }
}

std::vector<std::uint16_t> PdoStore::cobIds(std::uint8_t nodeId, PdoDirection direction) const {
  const std::lock_guard lock(mutex_);
  if (nodeId >= declared_.size()) return {};
  return declared_[nodeId][static_cast<std::size_t>(direction)];
}

std::uint8_t PdoStore::requestLength(std::uint16_t cobId) const {
  const std::lock_guard lock(mutex_);
  if (cobId >= kMaxCobIds || entries_[cobId] == nullptr) return 0;
  const Entry& e = *entries_[cobId];
  // A declared mapping wins: mapped 4 gives 4 even after a 6-byte frame, while mapped 0 with a
  // 6-byte last frame gives 6.
  if (e.mapped != 0) return e.mapped;
  return e.received ? e.last.length : std::uint8_t{0};
}

std::optional<PdoSnapshot> PdoStore::take(std::uint16_t cobId) {
  const std::lock_guard lock(mutex_);
  if (cobId >= kMaxCobIds || entries_[cobId] == nullptr || !entries_[cobId]->received) return std::nullopt;
  Entry& e = *entries_[cobId];
  const PdoSnapshot s = e.last;
  // Only the stored copy loses fresh: the first take() after a frame returns fresh true, and a
  // second one returns false.
  e.last.fresh = false;
  return s;
}

}  // namespace ostrel::library
