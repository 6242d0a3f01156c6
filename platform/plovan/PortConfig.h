#pragma once
// Parses a port configuration: "" (the controller's internal port) or "COMn:,baud,parity,data,stop".

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel::plovan {

struct PortConfig {
  std::uint8_t port = 0;  // 0: the internal port; 1..9: COM1..COM9
  std::uint32_t baud = 0;
  char parity = 'N';  // N, E, O, M or S
  std::uint8_t dataBits = 8;
  std::uint8_t stopBits = 1;
  friend bool operator==(const PortConfig&, const PortConfig&) = default;
};

// nullopt when any field is missing, extra or out of its set.
std::optional<PortConfig> parsePortConfig(std::string_view text);

}  // namespace ostrel::plovan
