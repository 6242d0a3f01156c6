#include "can/TimingThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>

namespace ostrel::can {

namespace {

bool realTimeWanted() {
  const char* setting = std::getenv("OSTREL_REALTIME");
  return setting == nullptr || std::strcmp(setting, "off") != 0;
}

}  // namespace

bool becomeTimingThread(const char* name) {
  pthread_setname_np(pthread_self(), name);
  // Deadlines matter to the microsecond (SYNC, heartbeats): the kernel may wake the thread late
  // by its timer slack, 50 µs unless lowered.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  if (!realTimeWanted()) return false;
  // Refused without the privilege (EPERM): the thread then keeps its normal scheduling. Threads
  // it starts (Qt's helpers, a handler's own) are normal threads: only this one is on the clock.
  const sched_param param{.sched_priority = kTimingPriority};
  return pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

}  // namespace ostrel::can
