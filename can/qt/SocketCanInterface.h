#pragma once
// A SocketCAN interface as the system has set it, and what that means for opening
// "socketcan:<interface>" at a given bit rate.
//
// The bit rate of a CAN interface belongs to the system: the kernel changes it only while the
// interface is down, and only for root or a user with CAP_NET_ADMIN. Qt's socketcan plugin tries
// to set it through libsocketcan on an interface it does not bring down or up, so it cannot
// succeed on an interface ready for use. A bus therefore opens on an interface that is up, at the
// rate it has, with a warning when that is not the rate asked for; one that is down is refused.
// Either way the message gives the command that sets the rate.

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::can {

struct SocketCanInterface {
  bool exists = false;
  bool up = false;
  std::string kind;                          // "can", "vcan", "vxcan", ...; empty when it has none
  std::optional<std::uint32_t> bitrate_bps;  // of a CAN controller, when the kernel tells it
};

// What the kernel says about the interface now (no privilege needed); nullopt when it cannot be
// asked.
std::optional<SocketCanInterface> readSocketCanInterface(const std::string& name);

struct SocketCanVerdict {
  std::string refusal;  // not empty: the bus must not open, for this reason
  std::string warning;  // not empty: it opens, but not at the rate asked for, or at one nobody can tell
};

// Before "socketcan:<name>" opens at `bitrate_bps` (0: any rate). An interface that does not
// exist is left to the plugin, which says so.
SocketCanVerdict judgeSocketCan(const std::string& name, std::uint32_t bitrate_bps,
                                const std::optional<SocketCanInterface>& now);

}  // namespace ostrel::can
