#pragma once

#include "can/Bus.h"

namespace ostrel::can::test {

// Whether frames sent on `from` reach `to`, two buses on one virtualcan bus. The server registers
// a newly connected client only when it gets to it, so the first frames may reach nobody: a few
// are tried, each waited for within a guard against a hang.
bool framesCross(Bus& from, Bus& to);

}  // namespace ostrel::can::test
