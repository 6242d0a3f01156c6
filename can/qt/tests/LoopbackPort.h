#pragma once

#include <cstdint>

namespace ostrel::can::test {

// A loopback TCP port nobody listens on now, for one test's own virtualcan bus; 0 when there is none.
std::uint16_t freeLoopbackPort();

}  // namespace ostrel::can::test
