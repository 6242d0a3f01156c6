#pragma once
// Reading a byte source front to back through a window of bounded size: what a trace reader
// needs to take a file of any size record by record, with memory that does not grow with it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::can {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes read into `into`: at least one, 0 at the end, or -1 with errno set on an error.
  virtual std::ptrdiff_t read(std::span<char> into) = 0;
};

class ByteStream {
 public:
  explicit ByteStream(std::unique_ptr<ByteSource> source);
  // The bytes of `bytes`, which must outlive the stream, handed out at most `chunk` at a time (as
  // a pipe or a slow disk may).
  static ByteStream over(std::string_view bytes, std::size_t chunk = SIZE_MAX);

  // The next `count` bytes, without taking them; fewer only where the source ends or fails.
  // Valid until the next call. The window grows to the largest count asked for.
  std::string_view peek(std::size_t count);
  // Takes `count` bytes of those peek() gave.
  void consume(std::size_t count);
  // Of the first byte peek() gives, from the start of the source.
  std::uint64_t offset() const { return offset_; }
  // Why the source failed ("Input/output error"), or empty.
  const std::string& failure() const { return failure_; }

 private:
  // Read from the source at a time: large enough that a file costs few system calls.
  static constexpr std::size_t kReadSize = 64 * 1024;

  std::unique_ptr<ByteSource> source_;
  std::string window_;
  std::size_t begin_ = 0;  // of the bytes not yet taken, in window_
  std::size_t end_ = 0;    // of the bytes read, in window_
  std::uint64_t offset_ = 0;
  bool ended_ = false;
  std::string failure_;
};

}  // namespace ostrel::can
