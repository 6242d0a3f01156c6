/*
 * Asks the kernel over rtnetlink about one network interface, then decides from that answer
 * whether a socketcan bus may open at the rate asked. readSocketCanInterface sends one RTM_GETLINK
 * request, reads the single reply and walks its attributes with eachAttribute, whose nested use in
 * readLinkInfo finds the kind and the CAN bit timing. judgeSocketCan then turns that snapshot into
 * a refusal, a warning or neither.
 */
#include "can/qt/SocketCanInterface.h"

#include <linux/can/netlink.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace ostrel::can {

namespace {

// Each netlink attribute in data[0, length), handed to visit(type, payload, size); attributes
// are 4-byte aligned, each a header (length, type) and its payload.
template <class Visit>
void eachAttribute(const char* data, std::size_t length, Visit&& visit) {
  constexpr std::size_t kAlign = 4;
  // The header size rounded up to the 4-byte alignment; an attribute's payload starts that far
  // past its start.
  constexpr std::size_t kHeader = (sizeof(rtattr) + kAlign - 1) & ~(kAlign - 1);
  for (std::size_t at = 0; at + kHeader <= length;) {
    rtattr header;
    std::memcpy(&header, data + at, sizeof header);
    // A length too short for a header, or one reaching past the buffer, ends the walk, so a
    // malformed answer yields fewer attributes rather than a read outside data.
    if (header.rta_len < kHeader || header.rta_len > length - at) return;
    visit(static_cast<unsigned>(header.rta_type & NLA_TYPE_MASK), data + at + kHeader, header.rta_len - kHeader);
    // The next attribute starts at the length rounded up: one with rta_len 6 carries 2 payload
    // bytes, and the next begins 8 bytes on.
    at += (header.rta_len + kAlign - 1) & ~(kAlign - 1);
  }
}

// The kind and the bit rate from IFLA_LINKINFO.
void readLinkInfo(const char* data, std::size_t length, SocketCanInterface& out) {
  eachAttribute(data, length, [&](unsigned type, const char* payload, std::size_t size) {
    if (type == IFLA_INFO_KIND) out.kind.assign(payload, strnlen(payload, size));
    if (type != IFLA_INFO_DATA || out.kind != "can") return;  // the kernel gives the kind first
    eachAttribute(payload, size, [&](unsigned canType, const char* can, std::size_t canSize) {
      if (canType != IFLA_CAN_BITTIMING || canSize < sizeof(can_bittiming)) return;
      can_bittiming timing;
      std::memcpy(&timing, can, sizeof timing);
      // A bit rate of 0 leaves bitrate_bps unset, which judgeSocketCan treats as a rate it cannot
      // tell.
      if (timing.bitrate != 0) out.bitrate_bps = timing.bitrate;
    });
  });
}

// The interface down, its rate set, and up again: the kernel takes a rate only while it is down.
std::string setRateCommand(const std::string& name, std::uint32_t bitrate_bps) {
  return "ip link set " + name + " down && ip link set " + name + " up type can bitrate " +
         std::to_string(bitrate_bps) + " (as root)";
}

}  // namespace

std::optional<SocketCanInterface> readSocketCanInterface(const std::string& name) {
  SocketCanInterface out;
  const unsigned index = if_nametoindex(name.c_str());
  // No such interface: the result is returned with exists false, and no socket is opened.
  if (index == 0) return out;
  out.exists = true;

  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    ifinfomsg link;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETLINK;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.link.ifi_family = AF_UNSPEC;
  request.link.ifi_index = static_cast<int>(index);
  std::array<char, 16384> answer;
  const bool sent = send(fd, &request, sizeof request, 0) == static_cast<ssize_t>(sizeof request);
  // recv is called only if the whole request went out; the socket is closed either way before the
  // answer is read.
  const ssize_t received = sent ? recv(fd, answer.data(), answer.size(), 0) : -1;
  close(fd);
  if (received <= 0) return std::nullopt;

  // One RTM_NEWLINK message (or an error): its header, the link, then the link's attributes.
  constexpr std::size_t kLinkAt = NLMSG_HDRLEN;
  constexpr std::size_t kAttributesAt = kLinkAt + NLMSG_ALIGN(sizeof(ifinfomsg));
  nlmsghdr header;
  ifinfomsg link;
  const auto size = static_cast<std::size_t>(received);
  if (size < kAttributesAt) return std::nullopt;
  std::memcpy(&header, answer.data(), sizeof header);
  std::memcpy(&link, answer.data() + kLinkAt, sizeof link);
  // An error reply carries another message type and is rejected here; nlmsg_len bounds the
  // attribute walk to this one message inside what was received.
  if (header.nlmsg_type != RTM_NEWLINK || header.nlmsg_len > size || header.nlmsg_len < kAttributesAt)
    return std::nullopt;
  out.up = (link.ifi_flags & IFF_UP) != 0;
  eachAttribute(answer.data() + kAttributesAt, header.nlmsg_len - kAttributesAt,
                [&](unsigned type, const char* payload, std::size_t length) {
                  if (type == IFLA_LINKINFO) readLinkInfo(payload, length, out);
                });
  return out;
}

SocketCanVerdict judgeSocketCan(const std::string& name, std::uint32_t bitrate_bps,
                                const std::optional<SocketCanInterface>& now) {
  if (now && !now->exists) return {};
  if (now && !now->up) {
    const std::string upAt = bitrate_bps != 0 ? " type can bitrate " + std::to_string(bitrate_bps) : "";
    return {"the interface is down; bring it up with: ip link set " + name + " up" + upAt + " (as root)", {}};
  }
  // A virtual interface has no bit rate: frames pass at once.
  if (bitrate_bps == 0 || (now && (now->kind != "can" || now->bitrate_bps == bitrate_bps))) return {};
  const std::string cannot = "cannot set the bit rate to " + std::to_string(bitrate_bps) +
                             " (that needs CAP_NET_ADMIN and the interface down); ";
  const std::string fix = setRateCommand(name, bitrate_bps);
  // A nullopt snapshot lands here too. Example: 250000 asked on a can interface running at 500000
  // gives an empty refusal and a warning naming 500000 and the ip command.
  if (!now || !now->bitrate_bps)
    return {{}, cannot + "cannot tell the rate it has; if it differs, set it with: " + fix};
  return {{},
          cannot + "it runs at " + std::to_string(*now->bitrate_bps) + " as the system set it; set it with: " + fix};
}

}  // namespace ostrel::can
