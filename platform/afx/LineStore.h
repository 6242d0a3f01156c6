#pragma once
// The lines of a list, kept in chunks so that a list of millions of lines takes an insert
// anywhere in a few microseconds and little more memory than its text.
//
// Each chunk holds up to kChunkLines lines back to back in one buffer, with the end of each
// line; an insert moves the bytes of one chunk only and renumbers the chunks after it. A chunk
// that grows full is split in two, or, when the line went after the last, the line starts a new
// chunk, so lines that arrive in order leave full chunks behind them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::afx {

class LineStore {
 public:
  static constexpr int kChunkLines = 512;

  int size() const { return size_; }
  // index in [0, size()).
  std::string_view operator[](int index) const;
  // Inserts line after every line that does not sort after it (before(line, other) false);
  // returns its index. The lines must already stand in that order.
  template <typename Before>
  int insertSorted(std::string_view line, Before before);
  int append(std::string_view line) { return insertAt(chunks_.empty() ? 0 : chunks_.size() - 1, kEnd, line); }
  void clear();
  // Bytes held, text and bookkeeping, with what the buffers keep in reserve.
  std::size_t bytesHeld() const;

 private:
  static constexpr int kEnd = -1;

  struct Chunk {
    int first = 0;  // index of its first line in the store
    std::string text;
    std::vector<std::uint32_t> ends;  // where each line ends in text

    int count() const { return static_cast<int>(ends.size()); }
    std::string_view line(int index) const;
  };

  // Inserts line at position (kEnd: after the last) of the chunk; returns its index in the store.
  int insertAt(std::size_t chunk, int position, std::string_view line);
  void split(std::size_t chunk, int keep);

  std::vector<Chunk> chunks_;
  int size_ = 0;
};

template <typename Before>
int LineStore::insertSorted(std::string_view line, Before before) {
  // The last chunk whose first line does not sort after line, then the place in it.
  std::size_t low = 0;
  std::size_t high = chunks_.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (before(line, chunks_[middle].line(0)))
      high = middle;
    else
      low = middle + 1;
  }
  const std::size_t chunk = low == 0 ? 0 : low - 1;
  if (chunks_.empty()) return insertAt(0, kEnd, line);
  const Chunk& into = chunks_[chunk];
  int first = 0;
  int last = into.count();
  while (first < last) {
    const int middle = (first + last) / 2;
    if (before(line, into.line(middle)))
      last = middle;
    else
      first = middle + 1;
  }
  return insertAt(chunk, first, line);
}

}  // namespace ostrel::afx
