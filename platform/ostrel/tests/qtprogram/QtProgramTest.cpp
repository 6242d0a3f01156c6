// A Qt program on libostrel.so, as a program outside the tree links it: its application object
// (QCoreApplication or QApplication) made before or after its first Ostrel_MasterInit, on the
// simulated network and on a Qt CAN bus shared with ostrel-sim; and a program without Qt, in which
// the bindings that need no Qt start none. Qt allows one application object per process, so each
// case is a program of its own: a child process that says on standard error what went wrong, if
// anything, and exits 0 when nothing did.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include <unistd.h>

#include "log/testing/CapturedMessages.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"

namespace ostrel::library::test {
namespace {

using ostrel::test::CapturedMessages;
using ostrel::test::Message;

constexpr std::uint8_t kSlot = 0, kMode = 1, kNode = 3, kActive = 1, kRate125k = 3;

enum class Application : std::uint8_t { Core, Widgets };
enum class Made : std::uint8_t { BeforeMasterInit, AfterMasterInit };

const char* nameOf(Application kind) { return kind == Application::Core ? "QCoreApplication" : "QApplication"; }
const char* nameOf(Made made) { return made == Made::BeforeMasterInit ? "before MasterInit" : "after MasterInit"; }

// Ends the program: 0 when nothing went wrong, else 1 after saying what did.
[[noreturn]] void endWith(const std::string& failure) {
  if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
  std::exit(failure.empty() ? 0 : 1);
}

std::unique_ptr<QCoreApplication> makeApplication(Application kind) {
  static int argc = 1;
  static char name[] = "qt-program";
  static char* argv[] = {name, nullptr};
  if (kind == Application::Core) return std::make_unique<QCoreApplication>(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QApplication>(argc, argv);
}

std::string failed(const char* operation, std::uint16_t result) {
  char text[256]{};
  Ostrel_LastErrorText(kSlot, text, sizeof text);
  return std::string(operation) + " returned " + std::to_string(result) + ": " + text;
}

// Node 3 added and its device type read from inside the application's event loop, as a Qt
// program calls the library from its slots; what went wrong, if anything.
std::string useNodeInTheEventLoop() {
  std::uint16_t added = 0, read = 0;
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX]{};
  QTimer::singleShot(0, [&] {
    added = Ostrel_NodeAdd(kSlot, kNode, kActive, 4, 200, kMode);
    read = Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, &length, data, kMode);
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  if (added != OSTREL_OK) return failed("Ostrel_NodeAdd", added);
  if (read != OSTREL_OK || length != 4) return failed("Ostrel_SdoRead", read);
  return {};
}

// Qt's complaint about an application object made on another thread than its main one.
std::string blamedTheMainThread(const CapturedMessages& messages) {
  for (const Message& m : messages.all())
    if (m.text.find("main() thread") != std::string::npos) return "Qt said: " + m.text;
  return {};
}

// The slot is bound by OSTREL_SLOT0, or else runs on the simulated network.
std::string runProgram(Application kind, Made made) {
  const CapturedMessages messages;
  const std::int32_t port = uart_Open("");
  std::unique_ptr<QCoreApplication> application;
  if (made == Made::BeforeMasterInit) application = makeApplication(kind);
  if (const std::uint16_t started = Ostrel_MasterInit(kSlot, port, 0, kRate125k, kMode); started != OSTREL_OK)
    return failed("Ostrel_MasterInit", started);
  if (made == Made::AfterMasterInit) application = makeApplication(kind);
  if (QCoreApplication::instance() != application.get()) return "the program's application object is not Qt's";
  if (std::string failure = useNodeInTheEventLoop(); !failure.empty()) return failure;
  if (const std::uint16_t stopped = Ostrel_MasterShutdown(kSlot); stopped != OSTREL_OK)
    return failed("Ostrel_MasterShutdown", stopped);
  uart_Close(port);
  return blamedTheMainThread(messages);
}

TEST(QtProgramDeathTest, RunsOnTheSimulatedNetworkWithItsApplicationObjectMadeAfterMasterInit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Application kind : {Application::Core, Application::Widgets}) {
    SCOPED_TRACE(nameOf(kind));
    EXPECT_EXIT(endWith(runProgram(kind, Made::AfterMasterInit)), ::testing::ExitedWithCode(0), "");
  }
}

// The names of this process's threads that are Qt CAN I/O threads.
std::string qtCanThreads() {
  std::string found;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name == "ostrel-can-io") found += name + " ";
  }
  return found;
}

// A program without Qt on a binding that needs none: neither an application object nor a Qt
// thread appears. "replay:" plays a trace of one frame, made here.
std::string startWithoutQt(std::string binding) {
  const std::filesystem::path trace =
      std::filesystem::temp_directory_path() / ("ostrel-no-qt-" + std::to_string(getpid()) + ".log");
  if (binding == "replay:") {
    std::ofstream(trace) << "(1718035200.123456) slot0 181#01\n";
    binding += trace.string();
  }
  if (const std::uint16_t bound = Ostrel_SlotBind(kSlot, binding.c_str()); bound != OSTREL_OK)
    return failed("Ostrel_SlotBind", bound);
  const std::uint16_t started = Ostrel_MasterInit(kSlot, uart_Open(""), 0, kRate125k, kMode);
  std::filesystem::remove(trace);
  if (started != OSTREL_OK) return failed("Ostrel_MasterInit", started);
  if (QCoreApplication::instance() != nullptr) return binding + ": the library made an application object";
  if (const std::string threads = qtCanThreads(); !threads.empty()) return binding + ": a Qt thread runs: " + threads;
  return {};
}

TEST(QtProgramDeathTest, TheSimulatedAndReplayBindingsStartNoQt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* binding : {"sim", "sim:untimed", "replay:"}) {
    SCOPED_TRACE(binding);
    EXPECT_EXIT(endWith(startWithoutQt(binding)), ::testing::ExitedWithCode(0), "");
  }
}

struct Case {
  Application kind;
  Made made;
};

TEST(QtProgramDeathTest, RunsOnAQtCanBusWithItsApplicationObjectMadeBeforeOrAfterMasterInit) {
  // Forked from here rather than started afresh: each program joins the bus of this ostrel-sim,
  // which goes with the test however the programs end.
  GTEST_FLAG_SET(death_test_style, "fast");
  SimOnFreeBus sim;  // binds slot 0 by OSTREL_SLOT0
  ASSERT_TRUE(sim.start({"--nodes", std::to_string(kNode)}));
  const Case cases[] = {{Application::Core, Made::BeforeMasterInit},
                        {Application::Core, Made::AfterMasterInit},
                        {Application::Widgets, Made::BeforeMasterInit},
                        {Application::Widgets, Made::AfterMasterInit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << nameOf(c.kind) << " " << nameOf(c.made));
    EXPECT_EXIT(endWith(runProgram(c.kind, c.made)), ::testing::ExitedWithCode(0), "");
  }
}

// The library started from a thread of the program's that keeps running (its engines, and Qt's
// logging, in use from there), then the application object made on the main thread.
std::string startOnAnotherThreadThenMakeTheApplication() {
  const CapturedMessages messages;
  std::binary_semaphore started{0}, done{0};
  std::uint16_t result = 0;
  std::thread other([&] {
    result = Ostrel_MasterInit(kSlot, uart_Open(""), 0, kRate125k, kMode);
    started.release();
    done.acquire();
  });
  started.acquire();
  std::string failure = result == OSTREL_OK ? std::string() : failed("Ostrel_MasterInit", result);
  if (failure.empty()) {
    const auto application = makeApplication(Application::Core);
    failure = useNodeInTheEventLoop();
  }
  done.release();
  other.join();
  return failure.empty() ? blamedTheMainThread(messages) : failure;
}

TEST(QtProgramDeathTest, TheApplicationObjectBelongsOnTheMainThreadWhicheverThreadStartedTheLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endWith(startOnAnotherThreadThenMakeTheApplication()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel::library::test
