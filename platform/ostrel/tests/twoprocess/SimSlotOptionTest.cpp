// ostrel-sim --slot N[=BINDING]: the devices join the bus slot N of the programs is bound to, from
// the same sources in the same order, so one OSTREL_SLOTn or slots.conf line puts a program and
// the simulator on one bus; a --slot that names no bus ends it at once with the usage.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"
#include "platform/ostrel/tests/twoprocess/support/SimProcess.h"

namespace ostrel::library::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kMode = 1, kNode = 1, kActive = 1, kRate125k = 3;
constexpr std::uint16_t kOk = toCode(ResultCode::Ok);
constexpr auto kGuard = 3s;  // another process in real time: this only guards against a hang

// Each test with its own configuration folder and no OSTREL_SLOTn of the caller's.
class SimSlotOption : public ::testing::Test {
 protected:
  SimSlotOption() {
    std::filesystem::create_directories(config_ / "ostrel");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    for (int slot = 0; slot < 8; ++slot) unsetenv(("OSTREL_SLOT" + std::to_string(slot)).c_str());
  }
  ~SimSlotOption() override {
    unsetenv("XDG_CONFIG_HOME");
    for (int slot = 0; slot < 8; ++slot) unsetenv(("OSTREL_SLOT" + std::to_string(slot)).c_str());
    std::filesystem::remove_all(config_);
  }
  void writeSlotsFile(const std::string& text) const { std::ofstream(slotsFile()) << text; }
  std::string slotsFile() const { return (config_ / "ostrel" / "slots.conf").string(); }

  const std::filesystem::path config_ =
      std::filesystem::temp_directory_path() / ("ostrel-sim-slot-" + std::to_string(getpid()));
};

TEST_F(SimSlotOption, TheSimulatorTakesTheBindingFromTheFirstSourceThatGivesOne) {
  const std::string bus = freeVirtualCanBus();
  ASSERT_FALSE(bus.empty());
  writeSlotsFile("0 = sim\n2 = " + bus + "\n");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {"the user's file", {"--slot", "2"}, "on " + bus + " (slot 2, bound by " + slotsFile() + ":2)"},
      {"the command line", {"--slot=4=sim:untimed"}, "on a private simulated bus (slot 4, bound by --slot)"},
      {"the default", {"--slot", "5"}, "on a private simulated bus (slot 5, bound by default)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--nodes", "1"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SimProcess sim(arguments);
    EXPECT_TRUE(sim.waitForOutput("ostrel-sim: devices 1 " + c.line, kGuard)) << c.what << ": " << sim.output();
  }

  // The environment over the file, for the program's slot and the simulator's alike: the library's
  // slot 0 finds the simulator's device on the bus.
  setenv("OSTREL_SLOT0", bus.c_str(), 1);
  SimProcess sim({"--nodes", "1", "--slot", "0"});
  ASSERT_TRUE(sim.waitForOutput("ostrel-sim: devices 1 on " + bus + " (slot 0, bound by OSTREL_SLOT0)", kGuard))
      << sim.output();
  const std::int32_t port = uart_Open("");
  ASSERT_GE(port, 0);
  ASSERT_EQ(Ostrel_MasterInit(0, port, 0, kRate125k, kMode), kOk);
  EXPECT_EQ(Ostrel_NodeAdd(0, kNode, kActive, 4, 200, kMode), kOk) << sim.output();
  EXPECT_EQ(Ostrel_MasterShutdown(0), kOk);
  uart_Close(port);
}

// What ostrel-sim says on standard error, and its exit status.
struct Ended {
  int status = -1;
  std::string said;
};

Ended runToTheEnd(const std::string& arguments) {
  Ended ended;
  FILE* pipe = popen((std::string(OSTREL_SIM_PROGRAM) + " " + arguments + " 2>&1 >/dev/null").c_str(), "r");
  if (pipe == nullptr) return ended;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ended.said.append(buffer, n);
  const int status = pclose(pipe);
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ended;
}

TEST_F(SimSlotOption, ASlotThatNamesNoBusOrATraceForNobodyEndsItWithOneLineAndTheUsage) {
  writeSlotsFile("1 = sim\n1 = sim:untimed\n");
  struct Case {
    const char* arguments;
    std::string line;
  };
  const Case cases[] = {
      {"--slot 8=sim", "--slot 8=sim: '8' is not a slot (0 to 7)"},
      {"--slot 0=", "--slot 0= has no binding"},
      {"--slot 0=can0", "--slot 0=can0: 'can0' (--slot) is not sim, sim:untimed or plugin:interface"},
      {"--slot 0=replay:/tmp/t.log",
       "--slot 0=replay:/tmp/t.log: replay:/tmp/t.log (--slot) is a trace, not a bus to join; play it onto a bus "
       "with --replay FILE"},
      {"--slot 1", "--slot 1: " + slotsFile() + ":2: slot 1 is bound twice"},
      {"--slot 0=sim --slot 1=sim", "--slot given twice: the devices join one bus"},
      {"--slot=0=sim virtualcan:can0", "both --slot and virtualcan:can0: the devices join one bus"},
      // A trace's options that would play to nobody, or do nothing.
      {"--speed 2", "--speed is the pace of a trace: give --replay FILE too"},
      {"--replay t.log",
       "--replay onto a private bus with no devices reaches nobody: give --slot N=plugin:interface "
       "or --nodes"},
  };
  for (const Case& c : cases) {
    const Ended ended = runToTheEnd(c.arguments);
    EXPECT_EQ(ended.status, 2) << c.arguments;
    EXPECT_TRUE(ended.said.starts_with("ostrel-sim: " + c.line + "\nusage: ostrel-sim ")) << ended.said;
  }
}

}  // namespace
}  // namespace ostrel::library::test
