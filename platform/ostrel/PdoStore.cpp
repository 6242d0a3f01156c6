#include "platform/ostrel/PdoStore.h"

#include <algorithm>

namespace ostrel::library {

void PdoStore::Entry::onFrame(const can::Frame& frame, canopen::Micros) {
  if (frame.remote()) return;  // a request for the PDO, not its data
  const std::lock_guard lock(store.mutex_);
  last.data = frame.padded();
  last.length = frame.size();
  last.fresh = true;
  received = true;
}

bool PdoStore::declare(std::uint8_t nodeId, PdoDirection direction, std::uint16_t cobId, std::uint8_t mappedBytes) {
  const std::lock_guard lock(mutex_);
  auto it = entries_.find(cobId);
  if (it == entries_.end()) {
    if (entries_.size() >= kMaxCobIds) return false;
    it = entries_.emplace(cobId, std::make_unique<Entry>(*this, nodeId, direction, mappedBytes)).first;
    engine_.subscribe(cobId, *it->second);
  }
  Entry& e = *it->second;
  e.nodeId = nodeId;
  e.direction = direction;
  e.mapped = mappedBytes;
  e.order = ++declared_;
  return true;
}

void PdoStore::dropNode(std::uint8_t nodeId) {
  const std::lock_guard lock(mutex_);
  std::erase_if(entries_, [nodeId](const auto& kv) { return kv.second->nodeId == nodeId; });
}

std::vector<std::uint16_t> PdoStore::cobIds(std::uint8_t nodeId, PdoDirection direction) const {
  std::vector<std::pair<std::uint64_t, std::uint16_t>> found;
  const std::lock_guard lock(mutex_);
  for (const auto& [cobId, e] : entries_)
    if (e->nodeId == nodeId && e->direction == direction) found.emplace_back(e->order, cobId);
  std::sort(found.begin(), found.end());
  std::vector<std::uint16_t> ids;
  ids.reserve(found.size());
  for (const auto& f : found) ids.push_back(f.second);
  return ids;
}

std::uint8_t PdoStore::requestLength(std::uint16_t cobId) const {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(cobId);
  if (it == entries_.end()) return 0;
  const Entry& e = *it->second;
  if (e.mapped != 0) return e.mapped;
  return e.received ? e.last.length : std::uint8_t{0};
}

std::optional<PdoSnapshot> PdoStore::take(std::uint16_t cobId) {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(cobId);
  if (it == entries_.end() || !it->second->received) return std::nullopt;
  PdoSnapshot s = it->second->last;
  it->second->last.fresh = false;
  return s;
}

}  // namespace ostrel::library
