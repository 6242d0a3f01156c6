/*
 * Keeps a window of read-ahead bytes over a ByteSource. peek() slides the unread bytes to the
 * front, then reads until it holds the requested count or the source ends. consume() advances past
 * peeked bytes and counts their offset. MemorySource serves a string in chunks to imitate short
 * reads.
 */
#include "can/ByteStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace ostrel::can {

namespace {

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::string_view bytes, std::size_t chunk) : rest_(bytes), chunk_(chunk) {}
  std::ptrdiff_t read(std::span<char> into) override {
    // A chunk of 1 makes peek() loop once per byte; an empty rest_ returns 0, which is the end.
    const std::size_t n = std::min({into.size(), rest_.size(), chunk_});
    rest_.copy(into.data(), n);
    rest_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view rest_;
  std::size_t chunk_;
};

}  // namespace

ByteStream::ByteStream(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

ByteStream ByteStream::over(std::string_view bytes, std::size_t chunk) {
  return ByteStream(std::make_unique<MemorySource>(bytes, chunk));
}

std::string_view ByteStream::peek(std::size_t count) {
  while (end_ - begin_ < count && !ended_) {
    if (begin_ > 0) {
      std::memmove(window_.data(), window_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    // Grows by what one read may bring, so a count the source cannot meet costs no memory.
    if (window_.size() - end_ < kReadSize) window_.resize(end_ + kReadSize);
    const std::ptrdiff_t n = source_->read(std::span(window_).subspan(end_));
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
    } else {
      ended_ = true;
      // A failing read also ends the stream and keeps errno's text; bytes already held can still
      // be peeked.
      if (n < 0) failure_ = std::strerror(errno);
    }
  }
  return {window_.data() + begin_, std::min(count, end_ - begin_)};
}

void ByteStream::consume(std::size_t count) {
  count = std::min(count, end_ - begin_);
  begin_ += count;
  offset_ += count;
}

}  // namespace ostrel::can
