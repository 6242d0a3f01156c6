// A program that runs Qt itself: its application object exists before the first bus opens, and
// stays the only one; the buses serve beside it, and after it has gone.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "can/qt/QtCanBus.h"
#include "can/qt/tests/FrameCrossing.h"
#include "can/qt/tests/LoopbackPort.h"

namespace ostrel::can {
namespace {

QCoreApplication* programsApplication = nullptr;

std::string freeVirtualBus() {
  const std::uint16_t port = test::freeLoopbackPort();
  return port == 0 ? std::string() : "virtualcan:tcp://127.0.0.1:" + std::to_string(port) + "/can0";
}

TEST(QtCaller, TheDevicesServeBesideTheProgramsApplicationObject) {
  const std::string device = freeVirtualBus();
  ASSERT_FALSE(device.empty());
  auto host = QtCanBus::open({.device = device});  // hosts the virtual bus's server
  auto client = QtCanBus::open({.device = device});
  ASSERT_NE(host.bus, nullptr) << host.error;
  ASSERT_NE(client.bus, nullptr) << client.error;
  EXPECT_EQ(QCoreApplication::instance(), programsApplication);
  EXPECT_TRUE(test::framesCross(*host.bus, *client.bus));
}

// With the program's application object, its own Qt thread runs: the plugin loads, then that
// thread cannot load the library it names, and the bus does not open, saying why, without an abort.
TEST(QtCaller, APluginWithAQtThreadOfItsOwnSaysWhyItDidNotOpen) {
  const auto opened =
      QtCanBus::open({.device = "passthrucan:nosuchlib", .connectTimeout = std::chrono::milliseconds(500)});
  EXPECT_EQ(opened.bus, nullptr);
  EXPECT_TRUE(opened.error.starts_with("passthrucan:nosuchlib: ")) << opened.error;
  EXPECT_EQ(opened.error.find("application object"), std::string::npos) << opened.error;
}

// A program that drops its application object while its buses stay open (IoResponder leaves its
// slot running as it ends): the buses go on carrying frames, and the exit handlers close them.
void openThenDropTheApplicationFirst(const std::string& device) {
  auto host = QtCanBus::open({.device = device});
  auto client = QtCanBus::open({.device = device});
  if (!host.bus || !client.bus) std::exit(2);
  delete programsApplication;
  if (!test::framesCross(*host.bus, *client.bus)) {
    std::fputs("no frame crossed once the application object had gone\n", stderr);
    std::exit(3);
  }
  client.bus.reset();
  std::exit(0);  // and through the exit handlers, with the host still open
}

TEST(QtCallerDeathTest, TheProgramsApplicationObjectGoingFirstLeavesTheBusesServing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string device = freeVirtualBus();
  ASSERT_FALSE(device.empty());
  EXPECT_EXIT(openThenDropTheApplicationFirst(device), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel::can

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ostrel::can::programsApplication = new QCoreApplication(argc, argv);
  const int failed = RUN_ALL_TESTS();
  delete ostrel::can::programsApplication;
  return failed;
}
