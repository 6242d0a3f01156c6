#include "canopen/SdoBuffer.h"

#include <algorithm>

namespace ostrel::canopen {

SdoAbort SdoBuffer::indicate(std::uint32_t size) {
  if (size > limit_) return overLimit_;
  indicated_ = size;
  return SdoAbort::None;
}

void SdoBuffer::grow(std::size_t needed) {
  // Geometric growth for data of unknown size, but never past the limit: memory follows the
  // data actually received, not what a peer claims it will send.
  bytes_.resize(std::min(limit_, std::max({needed, 2 * bytes_.size(), std::size_t{64}})));
}

}  // namespace ostrel::canopen
