#pragma once
// How far before a deadline a timing thread wakes to spin to it: no farther than its timed
// wake-ups have been measured late. Until a full window of them is measured, the whole limit;
// then as late as all but the kUncovered latest of the last kWindow came, with room for one a
// little later, within the limit. The rare wake-up that comes later still (the machine took the
// core away) sets no margin: no spin that CPU could pay for would have covered it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "canopen/Time.h"

namespace ostrel::runtime {

class WakeMargin {
 public:
  // A second of wake-ups at a 1 ms SYNC.
  static constexpr std::size_t kWindow = 1024;
  // Half a percent: a SYNC producer's 99th percentile stays on time.
  static constexpr std::size_t kUncovered = kWindow / 200;
  static constexpr canopen::Micros kRoom{20};

  explicit WakeMargin(canopen::Micros limit)
      : limit_(std::max(limit, canopen::Micros{0})), counts_(static_cast<std::size_t>(limit_.count()) + 2) {}

  canopen::Micros margin() const { return measured_ < kWindow ? limit_ : margin_; }

  // How late a timed wake-up came (an early one counts as on time).
  void measure(canopen::Micros lateness) {
    // One bucket per microsecond up to the limit, and one for every lateness beyond it.
    const auto beyond = static_cast<std::int64_t>(counts_.size() - 1);
    const auto bucket = static_cast<std::uint32_t>(std::clamp<std::int64_t>(lateness.count(), 0, beyond));
    std::uint32_t& slot = ring_[measured_ % kWindow];
    if (measured_ >= kWindow) --counts_[slot];
    slot = bucket;
    ++counts_[bucket];
    ++measured_;
    // The least lateness that at most kUncovered of the window exceed.
    std::size_t later = 0;
    std::size_t covered = counts_.size() - 1;
    while (covered > 0 && later + counts_[covered] <= kUncovered) later += counts_[covered--];
    margin_ = std::min(limit_, canopen::Micros{static_cast<std::int64_t>(covered)} + kRoom);
  }

 private:
  canopen::Micros limit_;
  std::vector<std::size_t> counts_;            // wake-ups of the window by lateness in µs
  std::array<std::uint32_t, kWindow> ring_{};  // the window's buckets, oldest overwritten
  std::size_t measured_ = 0;
  canopen::Micros margin_{0};
};

}  // namespace ostrel::runtime
