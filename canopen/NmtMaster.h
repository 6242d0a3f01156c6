#pragma once
// NMT master commands: start, stop, pre-operational, reset node, reset communication, for one
// node or all nodes.

#include <cstdint>

#include "canopen/Engine.h"

namespace ostrel::canopen {

class NmtMaster {
 public:
  explicit NmtMaster(Engine& engine) : engine_(engine) {}

  static constexpr std::uint8_t kAllNodes = 0;

  // False for a node ID above 127 or when the engine only listens.
  bool command(NmtCommand command, std::uint8_t nodeId);

 private:
  Engine& engine_;
};

}  // namespace ostrel::canopen
