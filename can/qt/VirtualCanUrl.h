#pragma once
// What Qt's virtualcan plugin accepts as the interface of "virtualcan:<interface>", checked before
// the plugin sees it: the plugin takes anything and quietly makes something of it (an unreadable
// port or no host becomes its default server on 127.0.0.1:35468, an unknown channel becomes can0).
//
//   tcp://<address>:<port>/<channel>   address: IPv4 dotted quad (the plugin's server listens on
//                                      127.0.0.1 only); port 1..65535; channel can0 or can1
//                                      (the only two virtualcan has)
//   can0, can1                         the plugin's default server, 127.0.0.1:35468
//
// A loopback address makes the first process on the port host the bus's server; a host name
// such as localhost would start none, so only addresses are taken.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::can {

struct VirtualCanUrl {
  std::string host;  // an IPv4 address
  std::uint16_t port = 0;
  std::uint8_t channel = 0;

  static constexpr std::uint16_t kDefaultPort = 35468;

  struct Parsed;
  static Parsed parse(std::string_view interface);
};

// Either the URL or, without one, what is wrong with the interface in words.
struct VirtualCanUrl::Parsed {
  std::optional<VirtualCanUrl> url;
  std::string error;
};

}  // namespace ostrel::can
