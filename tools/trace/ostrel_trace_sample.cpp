// ostrel-trace-sample: a short trace of a real slot for checking what reads it. Slot 0 runs in
// real time on the sim binding (unless OSTREL_SLOT0 or slots.conf say otherwise) and the library
// traces it to OSTREL_TRACE: the devices' boot-up, an SDO read of node 1, then, while the slot
// listens, the plant master's NMT start, SYNC and output PDOs, and the devices' input PDOs and
// heartbeats, for 1.5 s or the seconds given.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"

namespace {

constexpr std::uint8_t kSlot = 0, kMode = 1, kNode = 1;
constexpr std::uint8_t k125kbit = 3;

// The library's reason for the slot's last failure says the result code too.
int failed(const char* operation) {
  char why[256]{};
  Ostrel_LastErrorText(kSlot, why, sizeof why);
  std::fprintf(stderr, "ostrel-trace-sample: %s failed: %s\n", operation, why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const double seconds = argc == 2 ? std::strtod(argv[1], &end) : 1.5;
  if (argc > 2 || (argc == 2 && (*end != '\0' || !(seconds > 0 && seconds < 86400))) ||
      std::getenv("OSTREL_TRACE") == nullptr) {
    std::fprintf(stderr, "usage: OSTREL_TRACE=<file> ostrel-trace-sample [seconds]\n");
    return 2;
  }
  const std::int32_t port = uart_Open("");
  if (Ostrel_MasterInit(kSlot, port, 0, k125kbit, kMode) != 0) return failed("MasterInit");
  if (Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode) != 0) return failed("NodeAdd");
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX]{};
  if (Ostrel_SdoRead(kSlot, kNode, 0x1008, 0, &length, data, kMode) != 0) return failed("SdoRead");
  if (Ostrel_ListenModeSet(kSlot, 1, kMode) != 0) return failed("ListenModeSet");
  // The plant's SYNC every 100 ms and outputs every second, and the devices' answers.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  Ostrel_MasterShutdown(kSlot);
  uart_Close(port);
  return 0;
}
