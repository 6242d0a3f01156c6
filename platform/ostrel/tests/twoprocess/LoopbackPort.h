#pragma once

#include <cstdint>

namespace ostrel::library::test {

// A loopback TCP port nobody listens on now, for one test's own virtualcan bus; 0 when there is none.
std::uint16_t freeLoopbackPort();

}  // namespace ostrel::library::test
