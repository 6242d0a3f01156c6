#include "canopen/PdoConfig.h"

#include <gtest/gtest.h>

namespace ostrel::canopen {
namespace {

TEST(PdoConfig, CobIdsARunningPdoCanUse) {
  struct Case {
    std::uint32_t cobId;
    bool usable;
  };
  // The edges of every CiA 301 restricted CAN-ID range, and the frame-format bits.
  // clang-format off
  const Case cases[] = {
      {0x000, false}, {0x07F, false}, {0x080, true},  {0x100, true},  {0x101, false}, {0x180, false},
      {0x181, true},  {0x580, true},  {0x581, false}, {0x5FF, false}, {0x600, true},  {0x601, false},
      {0x67F, false}, {0x680, true},  {0x6DF, true},  {0x6E0, false}, {0x6FF, false}, {0x700, true},
      {0x701, false}, {0x77F, false}, {0x780, false}, {0x7FF, false},
      {0x40000181, true},   // bit 30: no RTR, still usable
      {0x80000181, true},   // bit 31 is the PDO's validity, not the CAN-ID's
      {0x20000181, false},  // bit 29: 29-bit CAN-ID
      {0x00000981, false},  // bit 11 without bit 29
      {0x10000181, false},  // bit 28 without bit 29
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cobId);
    EXPECT_EQ(checkPdoCobId(c.cobId), c.usable ? SdoAbort::None : SdoAbort::InvalidValue);
  }
}

}  // namespace
}  // namespace ostrel::canopen
