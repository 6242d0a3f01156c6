// ioresponder-peer <master ID>: IoResponder in a process of its own on the headless driver, for
// the two-process tests. It starts the module as a device at 125 kbit/s on slot 0 (its bus from
// OSTREL_SLOT0), says "ioresponder: running", then lets its dialog's timer tick and prints each
// event line that reaches its list ("event: <line>") and the DO module's outputs whenever they
// change ("outputs: <hex>"), until it is terminated.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "console/ConsoleSettings.h"
#include "console/ConsoleState.h"
#include "ioresponder/IoResponderDlg.h"
#include "ostrel/PlovanSDK.h"
#include "platform/afx/testing/Driver.h"

using namespace ostrel;

namespace {

constexpr int k125kbps = 3;
constexpr auto kTickPause = std::chrono::milliseconds(20);  // the peer's ticks come faster than real time

// Prints the lines of the list not printed before (the list sorts them in anywhere).
void printNewLines(const afx::Control& list, std::map<std::string, int>& printed) {
  std::map<std::string, int> now;
  for (const std::string& line : list.items()) ++now[line];
  for (const auto& [line, count] : now)
    for (int extra = printed[line]; extra < count; ++extra) std::printf("event: %s\n", line.c_str());
  for (const auto& [line, count] : now) printed[line] = std::max(printed[line], count);
}

}  // namespace

int main(int argc, char** argv) {
  const int masterId = argc == 2 ? std::atoi(argv[1]) : 0;
  if (masterId < 1 || masterId > 127) {
    std::fputs("usage: ioresponder-peer <master ID 1..127>\n", stderr);
    return 2;
  }
  afx::testing::Driver driver;
  ioresponder::CIoResponderDlg dialog;
  driver.open(dialog);
  driver.pick(console::kBaudRateSelector, k125kbps);
  driver.pick(console::kNodeSelector, masterId - 1);
  driver.click(console::kInitialMasterButton);
  if (!driver.messageBoxes().empty()) {
    std::fprintf(stderr, "ioresponder-peer: %s\n", driver.messageBoxes()[0].text.c_str());
    return 1;
  }
  std::printf("ioresponder: running\n");
  std::fflush(stdout);

  std::map<std::string, int> printed;
  std::uint32_t outputs = 0;
  for (;;) {
    std::this_thread::sleep_for(kTickPause);
    driver.advance(std::chrono::milliseconds(console::kDialogTimerPeriod_ms));
    printNewLines(driver.control(ioresponder::kEventList), printed);
    std::uint32_t now = 0;
    plovan_ReadDO(console::console().port, 1, 16, &now);
    if (now != outputs) std::printf("outputs: %04X\n", static_cast<unsigned>(now));
    outputs = now;
    std::fflush(stdout);
  }
}
