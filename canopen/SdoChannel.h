#pragma once
// The two COB-IDs an SDO client and its server talk on.

#include <cstdint>

namespace ostrel::canopen {

struct SdoChannel {
  std::uint16_t requestCobId = 0x600;   // client -> server
  std::uint16_t responseCobId = 0x580;  // server -> client

  // The default channel of the server of node nodeId (CiA 301 pre-defined connection set).
  static constexpr SdoChannel forNode(std::uint8_t nodeId) {
    return {static_cast<std::uint16_t>(0x600 + nodeId), static_cast<std::uint16_t>(0x580 + nodeId)};
  }
};

}  // namespace ostrel::canopen
