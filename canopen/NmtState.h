#pragma once
// NMT states with their CiA 301 heartbeat / node-guarding codes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel::canopen {

enum class NmtState : std::uint8_t {
  Initialising = 0x00,  // sent once, as the boot-up message
  Stopped = 0x04,
  Operational = 0x05,
  PreOperational = 0x7F,
};

// Decodes the low 7 bits of a heartbeat or guarding answer; nullopt for any other value.
constexpr std::optional<NmtState> nmtStateFromCode(std::uint8_t code) {
  switch (code & 0x7F) {
    case 0x00: return NmtState::Initialising;
    case 0x04: return NmtState::Stopped;
    case 0x05: return NmtState::Operational;
    case 0x7F: return NmtState::PreOperational;
    default: return std::nullopt;
  }
}

constexpr std::string_view toString(NmtState s) {
  switch (s) {
    case NmtState::Initialising: return "boot-up";
    case NmtState::Stopped: return "stopped";
    case NmtState::Operational: return "operational";
    case NmtState::PreOperational: return "pre-operational";
  }
  return "unknown";
}

// The error-control COB-ID of a node: boot-up, heartbeat and node guarding (CiA 301).
constexpr std::uint16_t errorControlCobId(std::uint8_t nodeId) { return static_cast<std::uint16_t>(0x700 + nodeId); }

// NMT command specifiers (byte 0 of COB-ID 0x000).
enum class NmtCommand : std::uint8_t {
  Start = 0x01,
  Stop = 0x02,
  EnterPreOperational = 0x80,
  ResetNode = 0x81,
  ResetCommunication = 0x82,
};

}  // namespace ostrel::canopen
