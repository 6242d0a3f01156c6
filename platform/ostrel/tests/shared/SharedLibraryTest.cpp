// A program linked against libostrel.so alone: the controller SDK and the C operations come from
// it, so a port the program opens is one the library knows.
#include <gtest/gtest.h>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"

namespace {

TEST(SharedLibrary, StartsASlotOnAPortOpenedThroughIt) {
  const std::int32_t port = uart_Open("");
  ASSERT_GT(port, 0);
  using Init = uint16_t (*)(uint8_t, int32_t, uint8_t, uint8_t, uint8_t);
  const auto init = reinterpret_cast<Init>(Ostrel_ByOrdinal(3));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init(0, port, 0, 7, 1), OSTREL_OK);  // the sim binding in real time
  EXPECT_EQ(Ostrel_MasterShutdown(0), OSTREL_OK);
  EXPECT_EQ(uart_Close(port), 0);
}

}  // namespace
