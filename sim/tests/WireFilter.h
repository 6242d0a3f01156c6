#pragma once
// Picks the frames a test is about out of a loopback wire.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/LoopbackNetwork.h"

namespace ostrel::sim {

// Takes the wire since the last take; keeps the frames whose COB-ID starts with one of `ids`
// ("185", "08"; "" keeps all).
inline std::vector<std::string> takeFramesOn(runtime::LoopbackNetwork& net,
                                             std::initializer_list<std::string_view> ids) {
  std::vector<std::string> out;
  for (std::string& f : net.takeWire())
    for (const std::string_view id : ids)
      if (f.starts_with(id)) {
        out.push_back(std::move(f));
        break;
      }
  return out;
}

}  // namespace ostrel::sim
