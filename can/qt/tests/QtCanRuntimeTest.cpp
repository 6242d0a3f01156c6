// A program without Qt gets an application object made by the runtime; one that makes its own
// after that is stopped at once, saying why, rather than left to hang in Qt.
#include "can/qt/QtCanRuntime.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "can/qt/QtCanBus.h"

namespace ostrel::can {
namespace {

TEST(QtCanRuntime, MakesAnApplicationObjectForAProgramWithoutOne) {
  QtCanBus::installedPlugins();  // the first use of Qt
  EXPECT_TRUE(QtCanRuntime::instance().madeApplication());
  EXPECT_NE(QCoreApplication::instance(), nullptr);
}

void openThenMakeAnApplication() {
  QtCanBus::installedPlugins();
  int argc = 1;
  char name[] = "late";
  char* argv[] = {name, nullptr};
  const QCoreApplication late(argc, argv);
}

TEST(QtCanRuntimeDeathTest, AnApplicationObjectMadeAfterTheRuntimesStopsTheProgramSayingWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the runtime's thread runs already
  EXPECT_DEATH(openThenMakeAnApplication(),
               "ostrel.can: the program made its Qt application object after a Qt CAN bus had opened.*make the "
               "QApplication before the first bus opens");
}

}  // namespace
}  // namespace ostrel::can
