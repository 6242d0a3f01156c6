#pragma once
// The data of the one transfer open on an SDO channel, with the bounds its receiving side keeps:
// a limit on the bytes taken (the memory a peer can make us hold) and the size the peer
// indicated. The storage grows to the largest transfer seen and is then reused, so a warmed-up
// channel allocates nothing per transfer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "canopen/SdoAbort.h"
#include "canopen/SdoFrames.h"

namespace ostrel::canopen {

class SdoBuffer {
 public:
  // Empties the buffer to receive at most `limit` bytes; data beyond it are refused with `beyond`.
  void receive(std::size_t limit, SdoAbort beyond = SdoAbort::OutOfMemory) {
    size_ = 0;
    limit_ = limit;
    overLimit_ = beyond;
    indicated_.reset();
  }
  // The abort for data beyond the limit.
  SdoAbort overLimit() const { return overLimit_; }
  // The size the peer announced: overLimit() above the limit.
  SdoAbort indicate(std::uint32_t size);
  // Appends received data: false (nothing appended) when it would pass the limit.
  bool append(std::span<const std::uint8_t> data) {
    if (data.size() > limit_ - size_) return false;
    if (size_ + data.size() > bytes_.size()) grow(size_ + data.size());
    if (data.size() == sdo::kSegmentSize) {
      std::memcpy(bytes_.data() + size_, data.data(), sdo::kSegmentSize);  // a full segment, copied inline
    } else if (!data.empty()) {
      // memmove: a download may send data viewed in this very buffer (the last upload's result).
      std::memmove(bytes_.data() + size_, data.data(), data.size());
    }
    size_ += data.size();
    return true;
  }
  // At the end of a reception: TypeMismatch when the data differs from the indicated size.
  SdoAbort complete() const { return indicated_ && *indicated_ != size_ ? SdoAbort::TypeMismatch : SdoAbort::None; }

  // Replaces the contents with data to send; no limit applies.
  void assign(std::span<const std::uint8_t> data) {
    receive(data.size());
    append(data);
  }

  std::span<const std::uint8_t> view() const { return {bytes_.data(), size_}; }
  std::size_t size() const { return size_; }

 private:
  void grow(std::size_t needed);

  std::vector<std::uint8_t> bytes_;
  std::size_t size_ = 0;
  std::size_t limit_ = 0;
  SdoAbort overLimit_ = SdoAbort::OutOfMemory;
  std::optional<std::size_t> indicated_;
};

}  // namespace ostrel::canopen
