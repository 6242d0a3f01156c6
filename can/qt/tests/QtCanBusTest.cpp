#include "can/qt/QtCanBus.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "can/qt/QtCanRuntime.h"
#include "can/qt/SocketCanInterface.h"
#include "can/qt/tests/LoopbackPort.h"
#include "log/testing/CapturedMessages.h"

extern char** environ;

namespace ostrel::can {
namespace {

using namespace std::chrono_literals;

// Waiting for another process is real time by nature; this only guards against a hang.
constexpr auto kGuard = 10s;

// The echo peer (echo_peer/EchoPeer.cpp) in its own process.
class PeerProcess {
 public:
  explicit PeerProcess(const std::string& url) {
    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    if (pipe2(in.data(), O_CLOEXEC) != 0 || pipe2(out.data(), O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = OSTREL_ECHO_PEER;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~PeerProcess() {
    closeInput();
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // True once the peer printed "ready": its device is connected to the bus.
  bool waitReady() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (text.find("ready\n") == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd watch{output_, POLLIN, 0};
      if (left <= 0ms || poll(&watch, 1, static_cast<int>(left.count())) != 1) return false;
      char buffer[64];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  // The peer leaves the bus orderly when its input closes.
  void closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // The peer dies without a word: its sockets close under it.
  void killNow() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

// Everything the bus reports, for the test thread to wait on.
class Inbox : public BusReceiver {
 public:
  void onFrame(const Frame& frame) override {
    const std::lock_guard lock(mutex_);
    frames_.push_back(frame.toString());
    changed_.notify_all();
  }
  void onBusState(BusState state) override {
    const std::lock_guard lock(mutex_);
    states_.push_back(state);
    changed_.notify_all();
  }
  // Waits until `count` frames arrived and takes them.
  std::vector<std::string> takeFrames(std::size_t count, std::chrono::milliseconds guard = kGuard) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, guard, [&] { return frames_.size() >= count; });
    return std::exchange(frames_, {});
  }
  bool waitForFrame(const std::string& frame, std::chrono::milliseconds guard) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, guard, [&] { return std::ranges::find(frames_, frame) != frames_.end(); });
  }
  bool waitForState(BusState state) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGuard, [&] { return !states_.empty() && states_.back() == state; });
  }
  std::vector<BusState> states() {
    const std::lock_guard lock(mutex_);
    return states_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> frames_;
  std::vector<BusState> states_;
};

// A virtualcan server registers a newly connected client only when it gets to it, so the first
// frames after joining may reach nobody. Ping until the peer's answer comes back; from then on
// the path is an ordered TCP stream both ways. Echoes of earlier pings precede the one awaited.
bool pingUntilEcho(QtCanBus& bus, Inbox& inbox) {
  for (std::uint8_t attempt = 0; attempt < 50; ++attempt) {
    const std::array<std::uint8_t, 1> data{attempt};
    if (bus.send(*Frame::make(0x100, data)) && inbox.waitForFrame(Frame::make(0x101, data)->toString(), 200ms)) {
      inbox.takeFrames(0, 0ms);
      return true;
    }
  }
  return false;
}

std::string virtualBus(std::uint16_t port) { return "tcp://127.0.0.1:" + std::to_string(port) + "/can0"; }

TEST(QtCanBus, OpenExplainsWhyThereIsNoBus) {
  struct Case {
    std::string device;
    std::string explanation;
  };
  const Case cases[] = {
      {"", "'' is not plugin:interface"},
      {"virtualcan", "'virtualcan' is not plugin:interface"},
      {":can0", "':can0' is not plugin:interface"},
      {"virtualcan:", "'virtualcan:' is not plugin:interface"},
      {"nosuchplugin:can0", "nosuchplugin:can0: no Qt CAN plugin 'nosuchplugin' (installed: "},
      // Loads, then cannot connect: no CAN on this kernel, or no such interface on one with CAN.
      {"socketcan:ostrelnone0", "socketcan:ostrelnone0: "},
      // Refused before Qt's plugin would quietly open its default bus on port 35468 instead.
      {"virtualcan:tcp://127.0.0.1:99999/can0", "virtualcan:tcp://127.0.0.1:99999/can0: the port is not 1 to 65535"},
      {"virtualcan:tcp://127.0.0.1:40000/can7", "virtualcan:tcp://127.0.0.1:40000/can7: the channel is not can0"},
      // Its own Qt thread would never be served in a program without an application object.
      {"passthrucan:nosuchlib",
       "passthrucan:nosuchlib: this plugin runs a Qt thread of its own, which Qt serves only in a program with a "
       "Qt application object: make the QCoreApplication"},
      // A documentation address on no route: the device stays "connecting" for ever, left alone.
      {"virtualcan:tcp://192.0.2.1:40000/can0", "virtualcan:tcp://192.0.2.1:40000/can0: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const auto opened = QtCanBus::open({.device = c.device, .bitrate_bps = 250'000, .connectTimeout = 500ms});
    EXPECT_EQ(opened.bus, nullptr);
    EXPECT_TRUE(opened.error.starts_with(c.explanation)) << opened.error;
    EXPECT_GT(opened.error.size(), c.explanation.size()) << "the reason itself is missing";
  }
}

// The plugin would bind to a down interface and then fail every write: refused first, with the fix.
TEST(QtCanBus, ASocketCanInterfaceThatIsDownIsRefusedWithTheCommandThatBringsItUp) {
  std::string down;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
    const auto now = readSocketCanInterface(entry.path().filename());
    if (now && now->exists && !now->up) down = entry.path().filename();
  }
  if (down.empty()) GTEST_SKIP() << "no network interface is down here";
  const auto opened = QtCanBus::open({.device = "socketcan:" + down, .bitrate_bps = 250'000});
  EXPECT_EQ(opened.bus, nullptr);
  EXPECT_EQ(opened.error, "socketcan:" + down + ": the interface is down; bring it up with: ip link set " + down +
                              " up type can bitrate 250000 (as root)");
}

// What ostrel-sim --interfaces shows: virtualcan is always there, with its two channels.
TEST(QtCanBus, InstalledPluginsSayWhatInterfacesTheySee) {
  const auto plugins = QtCanBus::installedPlugins();
  const auto virtualcan = std::ranges::find(plugins, std::string("virtualcan"), &QtCanBus::Plugin::name);
  ASSERT_NE(virtualcan, plugins.end());
  EXPECT_EQ(virtualcan->interfaces, (std::vector<std::string>{"can0", "can1"}));
  EXPECT_EQ(std::ranges::count(plugins, std::string("socketcan"), &QtCanBus::Plugin::name), 1);
}

TEST(QtCanBus, FramesCrossToAnotherProcessAndBack) {
  const std::uint16_t port = test::freeLoopbackPort();
  ASSERT_NE(port, 0);
  PeerProcess peer(virtualBus(port));  // first on the port: it hosts the server
  ASSERT_TRUE(peer.waitReady());
  // virtualcan has no bit rate: the setting is ignored, not an error.
  auto opened = QtCanBus::open({.device = "virtualcan:" + virtualBus(port), .bitrate_bps = 250'000});
  ASSERT_NE(opened.bus, nullptr) << opened.error;
  QtCanBus& bus = *opened.bus;
  EXPECT_EQ(bus.state(), BusState::Connected);
  Inbox inbox;
  bus.setReceiver(&inbox);
  ASSERT_TRUE(pingUntilEcho(bus, inbox));
  const auto before = bus.counters();

  const std::vector<std::string> shapes{"123#", "123#0102", "7FD#0102030405060708", "200#R", "200#R8"};
  const std::vector<std::string> echoes{"124#", "124#0102", "7FE#0102030405060708", "201#R", "201#R8"};
  constexpr int kRounds = 100;
  std::vector<std::string> expected;
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& f : shapes) ASSERT_TRUE(bus.send(*Frame::parse(f)));
    expected.insert(expected.end(), echoes.begin(), echoes.end());
  }
  EXPECT_EQ(inbox.takeFrames(expected.size()), expected);

  // Extended and CAN FD frames from the peer are counted and kept from the receiver.
  ASSERT_TRUE(bus.send(*Frame::parse("7F0#")));
  EXPECT_EQ(inbox.takeFrames(1), (std::vector<std::string>{"7F1#"}));

  const auto after = bus.counters();
  EXPECT_EQ(after.sent - before.sent, expected.size() + 1);
  EXPECT_EQ(after.received - before.received, expected.size() + 1);
  EXPECT_EQ(after.ignored, 2U);
  EXPECT_EQ(after.refused + after.writeFailed, 0U);

  // Frames not yet handed to the device (the I/O thread is held up here) are forgotten by
  // dropUnsent(): the next frame's echo is the first to come back.
  std::promise<void> release;
  ASSERT_TRUE(QtCanRuntime::instance().post([released = release.get_future().share()] { released.wait_for(kGuard); }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(bus.send(*Frame::parse("123#0102")));
  auto dropping = std::async(std::launch::async, [&] { bus.dropUnsent(); });  // waits for the I/O thread
  for (const auto until = std::chrono::steady_clock::now() + kGuard;
       bus.counters().unsentDropped < 3 && std::chrono::steady_clock::now() < until;)
    std::this_thread::yield();
  release.set_value();
  dropping.get();
  ASSERT_TRUE(bus.send(*Frame::parse("7F0#")));
  EXPECT_EQ(inbox.takeFrames(1), (std::vector<std::string>{"7F1#"}));
  EXPECT_EQ(bus.counters().unsentDropped, 3U);
  bus.setReceiver(nullptr);
}

// Set once this process hosts a virtualcan server; it keeps it until it exits.
bool processHostsServer = false;

TEST(QtCanBus, ReconnectsWhenTheServerProcessDies) {
  const std::uint16_t port = test::freeLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string url = virtualBus(port);
  auto first = std::make_unique<PeerProcess>(url);
  ASSERT_TRUE(first->waitReady());
  QLoggingCategory::setFilterRules("ostrel.can.info=true");
  const ostrel::test::CapturedMessages messages;
  auto opened = QtCanBus::open({.device = "virtualcan:" + url});
  ASSERT_NE(opened.bus, nullptr) << opened.error;
  QtCanBus& bus = *opened.bus;
  Inbox inbox;
  bus.setReceiver(&inbox);
  ASSERT_TRUE(pingUntilEcho(bus, inbox));

  first->killNow();
  ASSERT_TRUE(inbox.waitForState(BusState::Disconnected));
  EXPECT_FALSE(bus.send(*Frame::parse("123#01"))) << "a frame with no bus is refused, not lost";
  EXPECT_GE(bus.counters().refused, 1U);

  std::unique_ptr<PeerProcess> second;
  if (!processHostsServer) {
    // The port is free again, so the next attempt makes this process the server.
    ASSERT_TRUE(inbox.waitForState(BusState::Connected));
    processHostsServer = true;
    second = std::make_unique<PeerProcess>(url);
  } else {
    // This process already serves another port (a repeated run): the new peer will host.
    second = std::make_unique<PeerProcess>(url);
    ASSERT_TRUE(inbox.waitForState(BusState::Connected));
  }
  ASSERT_TRUE(second->waitReady());
  ASSERT_TRUE(pingUntilEcho(bus, inbox));
  EXPECT_EQ(inbox.states(), (std::vector<BusState>{BusState::Disconnected, BusState::Connected}));
  EXPECT_EQ(bus.counters().reconnects, 1U);
  bus.setReceiver(nullptr);
  // The loss is said once, as a warning, and the return at info level.
  std::vector<std::pair<QtMsgType, std::string>> said;
  for (const auto& m : messages.from("ostrel.can")) said.emplace_back(m.type, m.text.substr(0, m.text.find(" (")));
  QLoggingCategory::setFilterRules({});
  const std::string device = "virtualcan:" + url;
  EXPECT_EQ(said,
            (std::vector<std::pair<QtMsgType, std::string>>{{QtWarningMsg, device + ": connection lost; reconnecting"},
                                                            {QtInfoMsg, device + ": connected again"}}));
}

}  // namespace
}  // namespace ostrel::can
