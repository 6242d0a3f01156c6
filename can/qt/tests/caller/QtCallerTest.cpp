// A program that runs Qt itself: its application object exists before the first bus opens, and
// the Qt CAN devices use it; the library makes no application object of its own.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "can/qt/QtCanBus.h"
#include "can/qt/QtCanRuntime.h"
#include "can/qt/tests/LoopbackPort.h"

namespace ostrel::can {
namespace {

using namespace std::chrono_literals;

QCoreApplication* programsApplication = nullptr;

// The frames one bus received, for the test thread to wait on.
class Inbox : public BusReceiver {
 public:
  void onFrame(const Frame& frame) override {
    const std::lock_guard lock(mutex_);
    last_ = frame.toString();
    changed_.notify_all();
  }
  void onBusState(BusState) override {}
  // Guards against a hang only: frames cross a TCP connection on this machine.
  bool waitFor(const std::string& frame) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 200ms, [&] { return last_ == frame; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string last_;
};

TEST(QtCaller, TheDevicesUseTheProgramsApplicationObject) {
  const std::uint16_t port = test::freeLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string device = "virtualcan:tcp://127.0.0.1:" + std::to_string(port) + "/can0";
  auto host = QtCanBus::open({.device = device});  // hosts the virtual bus's server
  auto client = QtCanBus::open({.device = device});
  ASSERT_NE(host.bus, nullptr) << host.error;
  ASSERT_NE(client.bus, nullptr) << client.error;
  EXPECT_EQ(QCoreApplication::instance(), programsApplication);
  EXPECT_FALSE(QtCanRuntime::instance().madeApplication());

  // The server registers a new client when it gets to it: the first frames may reach nobody.
  Inbox inbox;
  client.bus->setReceiver(&inbox);
  bool crossed = false;
  for (std::uint8_t attempt = 0; attempt < 50 && !crossed; ++attempt) {
    const std::array<std::uint8_t, 1> data{attempt};
    crossed = host.bus->send(*Frame::make(0x181, data)) && inbox.waitFor(Frame::make(0x181, data)->toString());
  }
  EXPECT_TRUE(crossed);
  client.bus->setReceiver(nullptr);
}

// A program that ends without closing its buses (IoResponder leaves its slot running): its
// application object goes first, and Qt delivers no more events to the buses' thread after it.
void openThenDropTheApplicationFirst(const std::string& device) {
  auto opened = QtCanBus::open({.device = device});
  if (!opened.bus) std::exit(2);
  delete programsApplication;
  opened.bus.reset();
  std::exit(0);  // and through the exit handlers
}

TEST(QtCallerDeathTest, TheProgramsApplicationObjectGoingFirstStopsTheBusesThreadWithoutAHang) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::uint16_t port = test::freeLoopbackPort();
  ASSERT_NE(port, 0);
  EXPECT_EXIT(openThenDropTheApplicationFirst("virtualcan:tcp://127.0.0.1:" + std::to_string(port) + "/can0"),
              ::testing::ExitedWithCode(0), "");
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
