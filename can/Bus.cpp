/*
 * Gives each bus state its lower-case name for logs and messages; a value outside the enumeration
 * reads "unknown".
 */
#include "can/Bus.h"

namespace ostrel::can {

std::string_view toString(BusState state) {
  switch (state) {
    case BusState::Connected: return "connected";
    case BusState::ErrorPassive: return "error-passive";
    case BusState::BusOff: return "bus-off";
    case BusState::Disconnected: return "disconnected";
  }
  return "unknown";
}

}  // namespace ostrel::can
