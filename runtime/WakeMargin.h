#pragma once
// How far before a deadline a timing thread wakes to spin to it: no farther than its timed
// wake-ups have been measured late. Until a full window of them is measured, the whole limit;
// then the latest of the last kWindow, with room for one a little later, within the limit.

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "canopen/Time.h"

namespace ostrel::runtime {

class WakeMargin {
 public:
  // A second of wake-ups at a 1 ms SYNC: a rare late one keeps the margin wide that long.
  static constexpr std::size_t kWindow = 1024;
  static constexpr canopen::Micros kRoom{20};

  explicit WakeMargin(canopen::Micros limit) : limit_(std::max(limit, canopen::Micros{0})) {}

  canopen::Micros margin() const {
    if (measured_ < kWindow) return limit_;
    return std::min(limit_, latest_ + kRoom);
  }

  // How late a timed wake-up came (an early one counts as on time).
  void measure(canopen::Micros lateness) {
    canopen::Micros& slot = lateness_[measured_++ % kWindow];
    const canopen::Micros leaving = std::exchange(slot, std::max(lateness, canopen::Micros{0}));
    if (slot >= latest_)
      latest_ = slot;
    else if (leaving == latest_)
      latest_ = *std::max_element(lateness_.begin(), lateness_.end());
  }

 private:
  canopen::Micros limit_;
  std::array<canopen::Micros, kWindow> lateness_{};  // a ring
  std::size_t measured_ = 0;
  canopen::Micros latest_{0};  // the latest in the ring
};

}  // namespace ostrel::runtime
