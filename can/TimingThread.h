#pragma once
// The scheduling of a thread that decides when frames go out (every engine's thread, simulated
// devices' included, the simulated wire, the Qt CAN I/O thread): it wakes with the least timer slack, and runs under
// real-time scheduling (SCHED_FIFO at a modest priority) where the system permits it: as root, with CAP_SYS_NICE, or
// with an RLIMIT_RTPRIO of at least kTimingPriority (limits.conf "rtprio", systemd LimitRTPRIO=). Elsewhere it stays a
// normal thread, quietly. OSTREL_REALTIME=off keeps every thread normal.

namespace ostrel::can {

inline constexpr int kTimingPriority = 10;

// For the calling thread, which takes `name` (at most 15 characters, as ps -L and top -H show it);
// true when it now runs under real-time scheduling.
bool becomeTimingThread(const char* name);

}  // namespace ostrel::can
