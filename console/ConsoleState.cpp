/*
 * Hands out the single program-wide console state, built on first use.
 */
#include "console/ConsoleState.h"

namespace ostrel::console {

ConsoleState& console() {
  static ConsoleState state;
  return state;
}

}  // namespace ostrel::console
