#pragma once
// Steps of a short busy wait. A caller waiting for another thread's answer (spinPause) first only
// pauses the core (an answer from a thread that is awake arrives within a microsecond or two),
// later gives the core away, so that a long wait does not starve the thread it waits for on a
// busy machine. A timing thread waiting for its deadline only pauses (cpuPause).

#include <cstdint>
#include <thread>

namespace ostrel::runtime {

// Tells the core this is a busy wait: it saves power and yields to the sibling hyper-thread.
inline void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

inline void spinPause(std::uint32_t step) {
  if (step < 64)
    cpuPause();
  else
    std::this_thread::yield();
}

}  // namespace ostrel::runtime
