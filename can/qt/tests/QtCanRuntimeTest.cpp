// The runtime makes no application object: a program without Qt runs its buses without one, and
// one that makes its own after its first bus opened gets that one, its event loop and its buses.
#include "can/qt/QtCanRuntime.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "can/qt/QtCanBus.h"
#include "can/qt/tests/FrameCrossing.h"
#include "can/qt/tests/LoopbackPort.h"

namespace ostrel::can {
namespace {

TEST(QtCanRuntime, MakesNoApplicationObject) {
  QtCanBus::installedPlugins();  // the first use of Qt
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

[[noreturn]] void fail(const char* why) {
  std::fputs(why, stderr);
  std::exit(1);
}

void openThenMakeAnApplication(const std::string& device) {
  auto host = QtCanBus::open({.device = device});
  auto client = QtCanBus::open({.device = device});
  if (!host.bus || !client.bus) fail("the buses did not open\n");
  int argc = 1;
  char name[] = "late";
  char* argv[] = {name, nullptr};
  QCoreApplication late(argc, argv);
  bool crossed = false;
  QTimer::singleShot(0, &late, [&] {
    crossed = test::framesCross(*host.bus, *client.bus);
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  if (!crossed) fail("no frame crossed once the program had made its application object\n");
  std::exit(0);
}

TEST(QtCanRuntimeDeathTest, AnApplicationObjectMadeAfterTheFirstBusOpenedRunsBesideIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::uint16_t port = test::freeLoopbackPort();
  ASSERT_NE(port, 0);
  EXPECT_EXIT(openThenMakeAnApplication("virtualcan:tcp://127.0.0.1:" + std::to_string(port) + "/can0"),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel::can
