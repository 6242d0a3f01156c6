// Whether socketcan:<interface> opens at a bit rate, and what it says: the system's rate stands,
// a down interface is refused, and every message gives the command that sets the rate.
#include "can/qt/SocketCanInterface.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel::can {
namespace {

// An existing interface of kind "can"; each case picks whether it is up and which rate, if any,
// the system reports.
SocketCanInterface controller(bool up, std::optional<std::uint32_t> bitrate_bps) {
  return {.exists = true, .up = up, .kind = "can", .bitrate_bps = bitrate_bps};
}

// judgeSocketCan never changes the rate. It refuses only a down interface and otherwise at most
// warns. A requested rate of 0 asks for none: the down message then drops "type can bitrate", and
// an up interface at 500000 gets no warning.
TEST(SocketCanInterface, TheSystemsRateStandsAndEveryMessageSaysHowToSetIt) {
  const std::string restart =
      "set it with: ip link set can0 down && ip link set can0 up type can bitrate 125000 (as root)";
  struct Case {
    const char* name;
    std::uint32_t bitrate_bps;
    std::optional<SocketCanInterface> now;
    std::string refusal;
    std::string warning;
  };
  // A missing reading (nullopt) gets the same warning as a rate the interface does not report. A
  // vcan interface and an absent one (exists false in the default value) pass silently, and the
  // absent one is left for the plugin to report.
  const Case cases[] = {
      {"up at the rate asked", 125000, controller(true, 125000), "", ""},
      {"up at another rate", 125000, controller(true, 500000), "",
       "cannot set the bit rate to 125000 (that needs CAP_NET_ADMIN and the interface down); it runs at 500000 "
       "as the system set it; " +
           restart},
      {"up, its rate untold", 125000, controller(true, std::nullopt), "",
       "cannot set the bit rate to 125000 (that needs CAP_NET_ADMIN and the interface down); cannot tell the "
       "rate it has; if it differs, " +
           restart},
      {"the kernel cannot be asked", 125000, std::nullopt, "",
       "cannot set the bit rate to 125000 (that needs CAP_NET_ADMIN and the interface down); cannot tell the "
       "rate it has; if it differs, " +
           restart},
      {"down", 125000, controller(false, 500000),
       "the interface is down; bring it up with: ip link set can0 up type can bitrate 125000 (as root)", ""},
      {"down, any rate", 0, controller(false, std::nullopt),
       "the interface is down; bring it up with: ip link set can0 up (as root)", ""},
      {"up, any rate", 0, controller(true, 500000), "", ""},
      {"virtual: no bit rate", 125000,
       SocketCanInterface{.exists = true, .up = true, .kind = "vcan", .bitrate_bps = std::nullopt}, "", ""},
      {"absent: the plugin says so", 125000, SocketCanInterface{}, "", ""},
  };
  for (const Case& c : cases) {
    // Refusal and warning are both strings, and an empty string means none; no case here sets
    // both.
    const SocketCanVerdict verdict = judgeSocketCan("can0", c.bitrate_bps, c.now);
    EXPECT_EQ(verdict.refusal, c.refusal) << c.name;
    EXPECT_EQ(verdict.warning, c.warning) << c.name;
  }
}

// No CAN interface can be made on every machine; the loopback interface is on every one.
TEST(SocketCanInterface, TheKernelTellsWhetherAnInterfaceIsThereAndUp) {
  // Reads the live system, so the test only checks facts of "lo": it is there and up, its kind is
  // not "can", and it has no bit rate.
  const auto loopback = readSocketCanInterface("lo");
  ASSERT_TRUE(loopback.has_value());
  EXPECT_TRUE(loopback->exists);
  EXPECT_TRUE(loopback->up);
  EXPECT_NE(loopback->kind, "can");
  EXPECT_EQ(loopback->bitrate_bps, std::nullopt);
  // An absent interface is still an answer: the optional holds a value with exists false, which
  // keeps the empty optional for a reading that could not be made.
  const auto absent = readSocketCanInterface("ostrelnone0");
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(absent->exists);
}

}  // namespace
}  // namespace ostrel::can
