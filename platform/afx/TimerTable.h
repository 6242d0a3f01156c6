#pragma once
// The window timers of a dialog, on the realisation's clock.
//
// A timer falls due a period after it was set, and again a period after each delivery. One that
// is late — the thread was busy past one or more periods — is delivered once, not once per
// period missed, and then falls due a period after that delivery. Periods under 10 ms count as
// 10 ms.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/afx/WinTypes.h"

namespace ostrel::afx {

using Millis = std::chrono::milliseconds;

class TimerTable {
 public:
  static constexpr Millis kMinimumPeriod{10};

  // A timer taken for delivery.
  struct Due {
    UINT_PTR id;
    std::uint64_t setting;  // which SetTimer it came from
    TIMERPROC proc;
  };

  // Setting a running id restarts it.
  void set(UINT_PTR id, Millis period, Millis now, TIMERPROC proc);
  bool kill(UINT_PTR id);
  bool running(UINT_PTR id) const;
  std::optional<Millis> nextDue() const;
  // The timers due at now, earliest first and equally due ones in the order they were set; each
  // falls due again at now + period. A handler that kills or sets a timer makes its Due stale.
  std::vector<Due> takeDue(Millis now);
  bool isCurrent(const Due& due) const;

 private:
  struct Entry {
    UINT_PTR id;
    Millis period;
    Millis due;
    std::uint64_t setting;
    TIMERPROC proc;
  };
  std::vector<Entry> entries_;
  std::uint64_t settings_ = 0;
};

}  // namespace ostrel::afx
