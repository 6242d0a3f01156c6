// The deadline heap: earliest first, and a callback that re-arms in the past (a late period
// caught up, a clock step) never holds fireDue for ever.
#include <gtest/gtest.h>

#include <vector>

#include "canopen/TimerQueue.h"

namespace ostrel::canopen {
namespace {

TEST(TimerQueueTest, FiresWhatIsDueEarliestFirstAndKeepsTheRest) {
  TimerQueue queue;
  std::vector<int> fired;
  Timer late(queue, [&](Micros) { fired.push_back(3); });
  Timer early(queue, [&](Micros) { fired.push_back(1); });
  Timer middle(queue, [&](Micros) { fired.push_back(2); });
  late.arm(Micros{300});
  early.arm(Micros{100});
  middle.arm(Micros{200});
  queue.fireDue(Micros{250});
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.next(), Micros{300});
}

// Re-armed at now, before now, or long before: each runs once per call, and again in the next.
TEST(TimerQueueTest, ATimerReArmedInThePastRunsAgainOnlyInTheNextCall) {
  for (const Micros rearmAt : {Micros{1000}, Micros{999}, Micros{0}, Micros::min()}) {
    TimerQueue queue;
    int runs = 0;
    Timer t(queue, [&](Micros) {
      ++runs;
      t.arm(rearmAt);
    });
    t.arm(Micros{1000});
    queue.fireDue(Micros{1000});
    EXPECT_EQ(runs, 1) << rearmAt.count();
    EXPECT_EQ(queue.next(), Micros{1001}) << rearmAt.count();
    queue.fireDue(Micros{1001});
    EXPECT_EQ(runs, 2) << rearmAt.count();
  }
}

TEST(TimerQueueTest, ATimerArmedInThePastOutsideAFiringIsDueAsArmed) {
  TimerQueue queue;
  int runs = 0;
  Timer t(queue, [&](Micros) { ++runs; });
  queue.fireDue(Micros{500});
  t.arm(Micros{100});
  EXPECT_EQ(queue.next(), Micros{100});
  queue.fireDue(Micros{500});
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace ostrel::canopen
