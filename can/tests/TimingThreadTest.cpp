#include "can/TimingThread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>

#include <thread>

namespace ostrel::can {
namespace {

struct Outcome {
  bool said = false;
  int policy = -1;
  int childPolicy = -1;  // of a thread the timing thread starts
};

Outcome onANewThread() {
  Outcome outcome;
  std::thread([&] {
    outcome.said = becomeTimingThread("ostrel-test");
    outcome.policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    std::thread([&] { outcome.childPolicy = sched_getscheduler(0); }).join();
  }).join();
  return outcome;
}

// What it says is what the thread got: real-time where the system permits it (as root in CI),
// a normal thread elsewhere, and always a normal one when switched off.
TEST(TimingThread, SaysWhetherTheThreadGotRealTimeScheduling) {
  const Outcome permitted = onANewThread();
  EXPECT_EQ(permitted.said, permitted.policy == SCHED_FIFO);
  EXPECT_TRUE(permitted.policy == SCHED_FIFO || permitted.policy == SCHED_OTHER);
  EXPECT_EQ(permitted.childPolicy, SCHED_OTHER) << "a thread a timing thread starts must not inherit its priority";

  setenv("OSTREL_REALTIME", "off", 1);
  const Outcome off = onANewThread();
  unsetenv("OSTREL_REALTIME");
  EXPECT_FALSE(off.said);
  EXPECT_EQ(off.policy, SCHED_OTHER);
}

}  // namespace
}  // namespace ostrel::can
