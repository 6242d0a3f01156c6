/*
 * Holds one controller's open serial ports and its digital I/O behind one mutex. open parses the
 * configuration and hands out an increasing handle per port; every I/O call runs check on the
 * handle, I/O slot and channel count before touching a value. DI values come from inputsNow,
 * computed from the clock unless the calling thread holds an InputHold, which pins what it saw. DO
 * writes keep their low 16 bits and read back unchanged.
 */
#include "platform/plovan/Controller.h"

#include <algorithm>

#include "ostrel/PlovanSDK.h"

namespace ostrel::plovan {

Controller::Controller(Clock clock) : clock_(std::move(clock)) {}

Controller& Controller::instance() {
  // start is fixed on the clock's first reading, so that reading is zero and the seconds in the
  // inputs count from it.
  static Controller controller([] {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  });
  return controller;
}

std::int32_t Controller::open(const char* configuration) {
  if (configuration == nullptr) return -1;
  const auto config = parsePortConfig(configuration);
  // parsePortConfig accepts COM1 to COM9; COM5 to COM9 are refused here.
  if (!config || config->port > kSerialPorts) return -1;
  const std::lock_guard lock(mutex_);
  // A linear scan, because the set is ordered by handle, not by port.
  const bool busy = std::any_of(open_.begin(), open_.end(), [&](const OpenPort& p) { return p.port == config->port; });
  if (busy) return -1;
  // Starts at 0x100 and only grows, so every handle is above zero.
  const std::int32_t handle = nextHandle_++;
  open_.insert({handle, config->port});
  return handle;
}

bool Controller::close(std::int32_t handle) {
  const std::lock_guard lock(mutex_);
  // erase_if returns how many went, so an unknown or already closed handle gives false.
  return std::erase_if(open_, [handle](const OpenPort& p) { return p.handle == handle; }) != 0;
}

// Takes no lock: every caller already holds mutex_.
const Controller::OpenPort* Controller::find(std::int32_t handle) const {
  const auto it = std::find_if(open_.begin(), open_.end(), [handle](const OpenPort& p) { return p.handle == handle; });
  return it == open_.end() ? nullptr : &*it;
}

bool Controller::isOpen(std::int32_t handle) const {
  const std::lock_guard lock(mutex_);
  return find(handle) != nullptr;
}

std::int32_t Controller::check(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t expectedSlot,
                               std::uint8_t channels) const {
  // The handle is checked first, so a bad handle with a wrong slot reports PLOVAN_BAD_HANDLE.
  if (find(handle) == nullptr) return PLOVAN_BAD_HANDLE;
  if (ioSlot != expectedSlot) return PLOVAN_BAD_SLOT;
  if (channels != kChannels) return PLOVAN_BAD_CHANNELS;
  return PLOVAN_OK;
}

std::int32_t Controller::readDI(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels,
                                std::uint32_t* value) const {
  const std::lock_guard lock(mutex_);
  if (const std::int32_t r = check(handle, ioSlot, kDiSlot, channels); r != PLOVAN_OK) return r;
  // The pointer is checked after check, so a bad handle is reported even when value is null.
  if (value == nullptr) return PLOVAN_BAD_POINTER;
  *value = inputsNow();
  return PLOVAN_OK;
}

std::uint32_t Controller::inputsNow() const {
  // A hold made on this thread wins over the clock.
  if (const auto held = heldInputs_.find(std::this_thread::get_id()); held != heldInputs_.end()) return held->second;
  const std::int64_t now_us = clock_().count();
  const auto seconds = static_cast<std::uint32_t>(now_us / 1'000'000);
  const auto step = static_cast<std::uint32_t>(now_us / 250'000);
  // For now_us = 2,600,000: seconds 2, step 10, 10 % 8 = 2, giving 0x0004 | 0x0200 = 0x0204; one
  // bit of 0..7 moves every 250 ms and the seconds byte wraps at 256.
  return (1u << (step % 8)) | ((seconds & 0xFF) << 8);
}

Controller::InputHold::InputHold(Controller& controller) : controller_(controller) {
  const std::lock_guard lock(controller_.mutex_);
  inputs_ = controller_.inputsNow();
  // emplace leaves an existing entry alone, so a nested hold gets the outer value and first_
  // false.
  first_ = controller_.heldInputs_.emplace(std::this_thread::get_id(), inputs_).second;
}

Controller::InputHold::~InputHold() {
  // Only the outermost hold removes the entry, so inner holds ending leave the pinned value in
  // place.
  if (!first_) return;
  const std::lock_guard lock(controller_.mutex_);
  controller_.heldInputs_.erase(std::this_thread::get_id());
}

std::int32_t Controller::readDO(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels,
                                std::uint32_t* value) const {
  const std::lock_guard lock(mutex_);
  if (const std::int32_t r = check(handle, ioSlot, kDoSlot, channels); r != PLOVAN_OK) return r;
  if (value == nullptr) return PLOVAN_BAD_POINTER;
  *value = outputs_;
  return PLOVAN_OK;
}

std::int32_t Controller::writeDO(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels, std::uint32_t value) {
  const std::lock_guard lock(mutex_);
  if (const std::int32_t r = check(handle, ioSlot, kDoSlot, channels); r != PLOVAN_OK) return r;
  // Only the 16 channels are kept; higher bits are dropped.
  outputs_ = value & 0xFFFF;
  return PLOVAN_OK;
}

}  // namespace ostrel::plovan
