/*
 * Checks WakeMargin with a 200 µs limit: the whole limit until a window is filled, then the least
 * lateness exceeded by at most kUncovered samples, plus kRoom, capped at the limit.
 */
#include "runtime/WakeMargin.h"

#include <gtest/gtest.h>

namespace ostrel::runtime {
namespace {

using namespace std::chrono_literals;
using canopen::Micros;

constexpr Micros kLimit = 200us;

void measureMany(WakeMargin& m, std::size_t times, Micros lateness) {
  for (std::size_t i = 0; i < times; ++i) m.measure(lateness);
}

TEST(WakeMargin, TheWholeLimitUntilAWindowIsMeasuredThenTheLatenessCoveredWithRoom) {
  WakeMargin m(kLimit);
  measureMany(m, WakeMargin::kWindow - 1, 5us);
  EXPECT_EQ(m.margin(), kLimit);
  m.measure(-3us);  // woken early: on time
  // This fills the window: -3 µs lands in bucket 0, and kUncovered is 5, so one early sample
  // leaves the margin at 5 µs plus room.
  EXPECT_EQ(m.margin(), 5us + WakeMargin::kRoom);
  measureMany(m, WakeMargin::kWindow, 0us);
  EXPECT_EQ(m.margin(), WakeMargin::kRoom);
}

TEST(WakeMargin, ARareLateWakeUpSetsNoMarginAndOneMoreThanThoseLeftUncoveredDoes) {
  WakeMargin m(kLimit);
  measureMany(m, WakeMargin::kWindow, 10us);
  measureMany(m, WakeMargin::kUncovered, 150us);
  EXPECT_EQ(m.margin(), 10us + WakeMargin::kRoom) << "as many late ones as are left uncovered";
  // A sixth late sample: with five at 150 µs, the walk down stops at 90 µs.
  m.measure(90us);
  EXPECT_EQ(m.margin(), 90us + WakeMargin::kRoom) << "one more: the least of the late ones is covered";
  m.measure(150us);
  EXPECT_EQ(m.margin(), 150us + WakeMargin::kRoom);
  measureMany(m, WakeMargin::kUncovered + 1, 1000us);
  EXPECT_EQ(m.margin(), kLimit) << "later than the limit allows for";
  measureMany(m, WakeMargin::kWindow, 10us);
  EXPECT_EQ(m.margin(), 10us + WakeMargin::kRoom) << "the late ones have left the window";
}

}  // namespace
}  // namespace ostrel::runtime
