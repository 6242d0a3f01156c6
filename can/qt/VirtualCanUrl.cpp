/*
 * Checks a virtualcan interface string and splits it into host, port and channel, or returns why
 * it cannot. parse takes a bare channel name as the default server; otherwise it peels the URL
 * from the right: the channel after the first slash, the port after the last colon, and the host
 * before that colon.
 */
#include "can/qt/VirtualCanUrl.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace ostrel::can {

namespace {

constexpr std::string_view kScheme = "tcp://";
constexpr std::string_view kGrammar =
    "; virtualcan takes tcp://<address>:<port>/can0 or /can1, e.g. tcp://127.0.0.1:40001/can0";

std::optional<std::uint8_t> channelOf(std::string_view text) {
  if (text == "can0") return 0;
  if (text == "can1") return 1;
  return std::nullopt;
}

// 1..65535 in decimal, without sign or leading zero.
std::optional<std::uint16_t> portOf(std::string_view text) {
  // At most five digits keeps the sum below in range; a leading zero rejects both 0 and forms such
  // as 080.
  if (text.empty() || text.size() > 5 || text[0] == '0') return std::nullopt;
  if (!std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// An IPv4 address one can connect to: not a name, not 0.0.0.0. Qt's virtualcan server listens
// on 127.0.0.1 only, so no IPv6 address reaches one.
bool isConnectableAddress(const std::string& host) {
  in_addr a{};
  // An embedded NUL is refused because c_str would hand inet_pton only the part before it.
  return host.find('\0') == std::string::npos && inet_pton(AF_INET, host.c_str(), &a) == 1 && a.s_addr != INADDR_ANY;
}

// Every refusal ends with the accepted grammar, so each error message also names the forms taken.
VirtualCanUrl::Parsed refuse(std::string_view why) { return {std::nullopt, std::string(why) + std::string(kGrammar)}; }

}  // namespace

VirtualCanUrl::Parsed VirtualCanUrl::parse(std::string_view interface) {
  if (const auto channel = channelOf(interface)) return {VirtualCanUrl{"127.0.0.1", kDefaultPort, *channel}, {}};
  if (!interface.starts_with(kScheme)) return refuse("not a tcp:// URL");
  std::string_view rest = interface.substr(kScheme.size());

  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return refuse("no channel");
  const auto channel = channelOf(rest.substr(slash + 1));
  if (!channel) return refuse("the channel is not can0 or can1");
  rest = rest.substr(0, slash);

  const auto colon = rest.rfind(':');
  if (colon == std::string_view::npos) return refuse("no port");
  const auto port = portOf(rest.substr(colon + 1));
  if (!port) return refuse("the port is not 1 to 65535");
  std::string host(rest.substr(0, colon));
  if (!isConnectableAddress(host))
    return refuse("the host is not an IPv4 address to connect to (a name such as localhost starts no bus)");
  return {VirtualCanUrl{std::move(host), *port, *channel}, {}};
}

}  // namespace ostrel::can
