#pragma once
// One step of a short busy wait. The first steps only pause the core (an answer from another
// thread that is awake arrives within a microsecond or two); later ones give the core away, so
// that a long wait does not starve the thread it waits for on a busy machine.

#include <cstdint>
#include <thread>

namespace ostrel::runtime {

inline void spinPause(std::uint32_t step) {
  if (step < 64) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  } else {
    std::this_thread::yield();
  }
}

}  // namespace ostrel::runtime
