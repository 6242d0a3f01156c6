#include "canopen/NmtMaster.h"

namespace ostrel::canopen {

bool NmtMaster::command(NmtCommand command, std::uint8_t nodeId) {
  if (nodeId > 127) return false;
  // CiA 301 NMT module control: COB-ID 0x000, byte 0 command specifier, byte 1 node ID (0 = all).
  return engine_.send(can::Frame::fromParts(0x000, {static_cast<std::uint8_t>(command), nodeId}, 2));
}

}  // namespace ostrel::canopen
