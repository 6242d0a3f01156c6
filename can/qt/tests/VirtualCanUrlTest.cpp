// The virtualcan interfaces the library takes, and the malformed ones it refuses before Qt's
// plugin could quietly make its default bus of them.
#include "can/qt/VirtualCanUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::can {
namespace {

TEST(VirtualCanUrl, TakesAddressPortAndChannel) {
  struct Case {
    std::string interface;
    VirtualCanUrl url;
  };
  const Case cases[] = {
      {"tcp://127.0.0.1:40001/can0", {"127.0.0.1", 40001, 0}},
      {"tcp://192.0.2.1:1/can1", {"192.0.2.1", 1, 1}},
      {"tcp://10.0.0.7:65535/can0", {"10.0.0.7", 65535, 0}},
      {"can1", {"127.0.0.1", 35468, 1}},  // the plugin's own default server
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interface);
    const auto parsed = VirtualCanUrl::parse(c.interface);
    // On failure the parser's own reason is printed, so a refusal of a valid form shows why.
    ASSERT_TRUE(parsed.url) << parsed.error;
    EXPECT_EQ(parsed.url->host, c.url.host);
    EXPECT_EQ(parsed.url->port, c.url.port);
    EXPECT_EQ(parsed.url->channel, c.url.channel);
  }
}

// Each refusal is matched by substring, so the error text may wrap the reason in more words. The
// port must be plain decimal with no sign or leading zero. 4294967297 is 2^32 + 1, which would
// wrap to 1 in 32 bits and pass the range. The host must be a full dotted quad other than 0.0.0.0.
TEST(VirtualCanUrl, RefusesWhatThePluginWouldTurnIntoAnotherBus) {
  struct Case {
    std::string interface;
    std::string why;
  };
  // The NUL case is built with its length of 28 so the NUL and the following "x" stay in the host
  // rather than ending the string early. The 100,000-character cases test a huge host and digits
  // trailing the channel.
  const Case cases[] = {
      {"", "not a tcp:// URL"},
      {"udp://127.0.0.1:40001/can0", "not a tcp:// URL"},
      {"can2", "not a tcp:// URL"},
      {"tcp://", "no channel"},
      {"tcp://127.0.0.1:40001", "no channel"},
      {"tcp://127.0.0.1:40001/", "not can0 or can1"},
      {"tcp://127.0.0.1:40001/can2", "not can0 or can1"},
      {"tcp://127.0.0.1:40001/vcan0", "not can0 or can1"},
      {"tcp://127.0.0.1:40001/can0/can1", "not can0 or can1"},
      {"tcp://127.0.0.1/can0", "no port"},
      {"tcp://127.0.0.1:/can0", "port is not 1 to 65535"},
      {"tcp://127.0.0.1:0/can0", "port is not 1 to 65535"},
      {"tcp://127.0.0.1:65536/can0", "port is not 1 to 65535"},
      {"tcp://127.0.0.1:99999/can0", "port is not 1 to 65535"},
      {"tcp://127.0.0.1:4294967297/can0", "port is not 1 to 65535"},
      {"tcp://127.0.0.1:+4000/can0", "port is not 1 to 65535"},
      {"tcp://127.0.0.1:04000/can0", "port is not 1 to 65535"},
      {"tcp://:40001/can0", "host is not an IPv4 address"},
      {"tcp://localhost:40001/can0", "host is not an IPv4 address"},
      {"tcp://256.0.0.1:40001/can0", "host is not an IPv4 address"},
      {"tcp://127.1:40001/can0", "host is not an IPv4 address"},
      {"tcp://0.0.0.0:40001/can0", "host is not an IPv4 address"},
      {"tcp://[::1]:40001/can0", "host is not an IPv4 address"},  // the server listens on 127.0.0.1 only
      {"tcp://::1:40001/can0", "host is not an IPv4 address"},
      {std::string("tcp://127.0.0.1\0x:40001/can0", 28), "host is not an IPv4 address"},
      {"tcp://" + std::string(100'000, '1') + ":40001/can0", "host is not an IPv4 address"},
      {"tcp://127.0.0.1:40001/can0" + std::string(100'000, '0'), "not can0 or can1"},
  };
  for (const Case& c : cases) {
    // Cuts the trace to 80 characters so the 100,000-character cases stay readable.
    SCOPED_TRACE(c.interface.substr(0, 80));
    const auto parsed = VirtualCanUrl::parse(c.interface);
    EXPECT_FALSE(parsed.url);
    EXPECT_NE(parsed.error.find(c.why), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace ostrel::can
