#pragma once
// The frame of every C operation: its argument checks in order (the first failure is the
// result), then its work on the running slot; the result as the 16-bit code. No exception
// leaves: one that escapes the work is OutOfResources.

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "can/Frame.h"
#include "platform/ostrel/LastError.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/SlotTable.h"

namespace ostrel::library {

namespace check {

constexpr ResultCode that(bool holds, ResultCode failure) { return holds ? ResultCode::Ok : failure; }
constexpr ResultCode slot(std::uint8_t s) { return that(s < kSlotCount, ResultCode::InvalidSlot); }
constexpr ResultCode mode(std::uint8_t m) { return that(m == 1, ResultCode::InvalidArgument); }
constexpr ResultCode node(std::uint8_t n) { return that(n >= 1 && n <= 127, ResultCode::InvalidNode); }
constexpr ResultCode cobId(std::uint16_t id) { return that(id <= can::kMaxId, ResultCode::InvalidCobId); }
constexpr ResultCode given(const void* p) { return that(p != nullptr, ResultCode::InvalidArgument); }

constexpr ResultCode first(std::initializer_list<ResultCode> checks) {
  for (const ResultCode c : checks)
    if (c != ResultCode::Ok) return c;
  return ResultCode::Ok;
}

}  // namespace check

// work() -> ResultCode after the checks; a failure of a call on `slot` becomes its last error.
template <class Work>
std::uint16_t operation(std::optional<std::uint8_t> slot, std::initializer_list<ResultCode> checks, Work&& work) {
  ResultCode result = check::first(checks);
  if (result == ResultCode::Ok) {
    try {
      result = work();
    } catch (...) {
      result = ResultCode::OutOfResources;
    }
  }
  endCall(slot, result);
  return toCode(result);
}

// op(RunningSlot&) -> ResultCode on the slot, after its number and the checks.
template <class Op>
std::uint16_t onSlot(std::uint8_t slot, std::initializer_list<ResultCode> checks, Op&& op) {
  if (check::slot(slot) != ResultCode::Ok) return toCode(ResultCode::InvalidSlot);
  return operation(slot, checks, [&] { return SlotTable::instance().at(slot).use(op); });
}

// As onSlot() for an operation that waits for the engine (refused inside the slot's handlers).
template <class Op>
std::uint16_t waitingOnSlot(std::uint8_t slot, std::initializer_list<ResultCode> checks, Op&& op) {
  if (check::slot(slot) != ResultCode::Ok) return toCode(ResultCode::InvalidSlot);
  return operation(slot, checks, [&] { return SlotTable::instance().at(slot).useWaiting(op); });
}

}  // namespace ostrel::library
