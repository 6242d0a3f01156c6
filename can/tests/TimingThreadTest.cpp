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
};

Outcome onANewThread() {
  Outcome outcome;
  std::thread([&] {
    outcome.said = becomeTimingThread("ostrel-test");
    sched_param param{};
    pthread_getschedparam(pthread_self(), &outcome.policy, &param);
  }).join();
  return outcome;
}

// What it says is what the thread got: real-time where the system permits it (as root in CI),
// a normal thread elsewhere, and always a normal one when switched off.
TEST(TimingThread, SaysWhetherTheThreadGotRealTimeScheduling) {
  const Outcome permitted = onANewThread();
  EXPECT_EQ(permitted.said, permitted.policy == SCHED_FIFO);
  EXPECT_TRUE(permitted.policy == SCHED_FIFO || permitted.policy == SCHED_OTHER);

  setenv("OSTREL_REALTIME", "off", 1);
  const Outcome off = onANewThread();
  unsetenv("OSTREL_REALTIME");
  EXPECT_FALSE(off.said);
  EXPECT_EQ(off.policy, SCHED_OTHER);
}

}  // namespace
}  // namespace ostrel::can
