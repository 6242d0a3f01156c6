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

TEST(WakeMargin, TheWholeLimitUntilAWindowIsMeasuredThenTheLatestWithRoom) {
  WakeMargin m(kLimit);
  measureMany(m, WakeMargin::kWindow - 1, 5us);
  EXPECT_EQ(m.margin(), kLimit);
  m.measure(5us);
  EXPECT_EQ(m.margin(), 5us + WakeMargin::kRoom);
  m.measure(-3us);  // woken early: on time
  EXPECT_EQ(m.margin(), 5us + WakeMargin::kRoom);
  m.measure(1000us);  // later than the limit allows for
  EXPECT_EQ(m.margin(), kLimit);
}

TEST(WakeMargin, ALateWakeUpWidensTheMarginForAWindowThenLeavesIt) {
  WakeMargin m(kLimit);
  measureMany(m, WakeMargin::kWindow, 10us);
  m.measure(100us);
  measureMany(m, WakeMargin::kWindow - 1, 10us);
  EXPECT_EQ(m.margin(), 100us + WakeMargin::kRoom) << "still in the window";
  m.measure(10us);
  EXPECT_EQ(m.margin(), 10us + WakeMargin::kRoom) << "the late one has left the window";
  // Two equal maxima: the first to leave does not take the other's place with it.
  m.measure(60us);
  m.measure(60us);
  measureMany(m, WakeMargin::kWindow - 1, 10us);
  EXPECT_EQ(m.margin(), 60us + WakeMargin::kRoom);
  m.measure(10us);
  EXPECT_EQ(m.margin(), 10us + WakeMargin::kRoom);
}

}  // namespace
}  // namespace ostrel::runtime
