#pragma once
// The console state: the program-wide values every handler of the console and of the program's
// own feature reads and writes directly. One per program, for its whole run; user-interface
// thread only (IoResponder's request handlers only read values that do not change while the
// master runs).

#include <array>
#include <cstdint>

#include "ostrel/Ostrel.h"
#include "platform/afx/CString.h"

namespace ostrel::console {

struct ConsoleState {
  std::uint8_t slot = 0;
  std::uint8_t bitRateIndex = 0;              // 0 = 10 kbps … 7 = 1000 kbps
  std::uint16_t nodeValue = 15;               // the bit-rate-dependent value Ostrel_NodeAdd takes
  std::uint8_t nodeId = 1;                    // IoResponder: the master ID
  std::uint8_t mode = 1;                      // passed last to every operation that takes it; never changes
  std::int32_t port = -1;                     // uart_Open's handle; -1: not opened
  std::uint16_t lastError = OSTREL_OK;        // the last stored library result
  CString message;                            // the last error box text
  std::array<std::uint8_t, 128> nodeTable{};  // by node ID: 1 = added (Eavesdrop, Metronome)
};

// The program's console state.
ConsoleState& console();

}  // namespace ostrel::console
