/*
 * Chunks stand in index order, and each chunk's first is the store index of its first line. A
 * lookup binary-searches the chunks by first, then slices that chunk's text by its line ends.
 * insertAt splices the bytes into one chunk, shifts the later line ends in it, bumps first in
 * every later chunk, and splits the chunk once it holds more than kChunkLines.
 */
#include "platform/afx/LineStore.h"

#include <algorithm>
#include <iterator>

namespace ostrel::afx {

std::string_view LineStore::Chunk::line(int index) const {
  const std::uint32_t begin = index == 0 ? 0 : ends[static_cast<std::size_t>(index - 1)];
  return std::string_view(text).substr(begin, ends[static_cast<std::size_t>(index)] - begin);
}

std::string_view LineStore::operator[](int index) const {
  const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                      [](int wanted, const Chunk& chunk) { return wanted < chunk.first; });
  const Chunk& chunk = *std::prev(after);
  return chunk.line(index - chunk.first);
}

int LineStore::insertAt(std::size_t chunk, int position, std::string_view line) {
  // The first insert into an empty store creates chunk 0 with first 0, so append and insertSorted
  // may name chunk 0 of an empty store.
  if (chunks_.empty()) chunks_.emplace_back();
  Chunk& into = chunks_[chunk];
  if (position == kEnd) position = into.count();
  const auto at = static_cast<std::size_t>(position);
  const std::uint32_t offset = position == 0 ? 0 : into.ends[at - 1];
  const auto length = static_cast<std::uint32_t>(line.size());
  into.text.insert(offset, line);
  into.ends.insert(into.ends.begin() + static_cast<std::ptrdiff_t>(at), offset + length);
  // Lines after the new one end length bytes later than before.
  std::for_each(into.ends.begin() + static_cast<std::ptrdiff_t>(at) + 1, into.ends.end(),
                [length](std::uint32_t& end) { end += length; });
  const int index = into.first + position;
  ++size_;
  // Every later chunk now begins one index later.
  std::for_each(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, chunks_.end(),
                [](Chunk& later) { ++later.first; });
  if (into.count() > kChunkLines) {
    // Lines that arrive in order fill chunk after chunk; others split the chunk in halves.
    const bool atTheEnd = chunk + 1 == chunks_.size() && position == into.count() - 1;
    split(chunk, atTheEnd ? position : into.count() / 2);
  }
  return index;
}

// A full chunk gives its lines from keep on to a new chunk after it; both keep only what they hold.
void LineStore::split(std::size_t chunk, int keep) {
  Chunk& full = chunks_[chunk];
  // cut is the byte offset where line keep begins; both callers pass a keep of at least 1.
  const std::uint32_t cut = full.ends[static_cast<std::size_t>(keep - 1)];
  Chunk rest;
  rest.first = full.first + keep;
  rest.text.assign(full.text, cut);
  rest.ends.reserve(static_cast<std::size_t>(full.count() - keep));
  std::transform(full.ends.begin() + keep, full.ends.end(), std::back_inserter(rest.ends),
                 [cut](std::uint32_t end) { return end - cut; });
  full.text.resize(cut);
  // shrink_to_fit gives back the memory of the moved part, which bytesHeld would otherwise still
  // count.
  full.text.shrink_to_fit();
  full.ends.resize(static_cast<std::size_t>(keep));
  full.ends.shrink_to_fit();
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(rest));
}

void LineStore::clear() {
  chunks_.clear();
  size_ = 0;
}

std::size_t LineStore::bytesHeld() const {
  // Counts capacities rather than sizes, so the reserve in chunks_, in each text and in each ends
  // is included.
  std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
  for (const Chunk& chunk : chunks_) bytes += chunk.text.capacity() + chunk.ends.capacity() * sizeof(std::uint32_t);
  return bytes;
}

}  // namespace ostrel::afx
