#pragma once
// A slot started as a program starts it: a port from uart_Open, the slot bound as a --slot option
// binds it, and Ostrel_MasterInit as a master (no node ID of its own). When it goes, the slot is
// shut down, the port closed and the binding forgotten, so later benchmarks find the slot unbound.

#include <cstdint>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"

namespace ostrel::bench {

class LibrarySlot {
 public:
  LibrarySlot(std::uint8_t slot, const char* binding, std::uint8_t bitRateIndex) : slot_(slot), port_(uart_Open("")) {
    ok_ =
        Ostrel_SlotBind(slot, binding) == OSTREL_OK && Ostrel_MasterInit(slot, port_, 0, bitRateIndex, 1) == OSTREL_OK;
  }
  ~LibrarySlot() {
    Ostrel_MasterShutdown(slot_);
    uart_Close(port_);
    Ostrel_SlotBind(slot_, nullptr);
  }
  LibrarySlot(const LibrarySlot&) = delete;
  LibrarySlot& operator=(const LibrarySlot&) = delete;

  bool ok() const { return ok_; }

 private:
  std::uint8_t slot_;
  std::int32_t port_;
  bool ok_ = false;
};

}  // namespace ostrel::bench
