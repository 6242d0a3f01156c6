// The C operations that start, stop and tune a slot.
#include <algorithm>
#include <string>

#include "can/BitTiming.h"
#include "ostrel/Ostrel.h"
#include "platform/ostrel/Operation.h"
#include "platform/ostrel/SlotBinding.h"
#include "platform/plovan/Controller.h"

using namespace ostrel::library;

namespace {

// What textOf() says of a valid slot into the caller's buffer, NUL-terminated and cut to fit.
template <class TextOf>
uint16_t handOverText(uint8_t slot, char* buffer, uint32_t size, TextOf&& textOf) {
  if (check::slot(slot) != ResultCode::Ok) return toCode(ResultCode::InvalidSlot);
  if (buffer == nullptr || size == 0) return toCode(ResultCode::InvalidArgument);
  const std::string text = textOf();
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = '\0';
  return toCode(ResultCode::Ok);
}

// "socketcan:can0 (--slot)", or "no bus: <why>" for an unbound slot.
std::string describe(const SlotChoice& choice) {
  return choice.bound() ? choice.binding + " (" + choice.source + ")" : "no bus: " + choice.error;
}

}  // namespace

extern "C" {

uint16_t Ostrel_MasterInit(uint8_t slot, int32_t port, uint8_t ownNodeId, uint8_t bitRateIndex, uint8_t mode) {
  const auto bitrate = ostrel::can::consoleBitrate_bps(bitRateIndex);
  return operation(slot,
                   {check::slot(slot), check::mode(mode), check::that(bitrate.has_value(), ResultCode::InvalidBitRate),
                    check::that(ownNodeId <= 127, ResultCode::InvalidNode),
                    check::that(ostrel::plovan::Controller::instance().isOpen(port), ResultCode::InvalidPort)},
                   [&] {
                     SlotTable& table = SlotTable::instance();
                     return table.at(slot).start(ownNodeId, *bitrate, table.virtualTime(), table.simulatedDevices());
                   });
}

uint16_t Ostrel_SlotBind(uint8_t slot, const char* binding) {
  return operation(slot, {check::slot(slot)}, [&] {
    setCommandLineBinding(slot, binding == nullptr ? std::nullopt : std::optional<std::string>(binding));
    return ResultCode::Ok;
  });
}

uint16_t Ostrel_SlotBindingText(uint8_t slot, char* buffer, uint32_t size) {
  return handOverText(slot, buffer, size, [&] { return describe(slotBinding(slot)); });
}

uint16_t Ostrel_LastErrorText(uint8_t slot, char* buffer, uint32_t size) {
  return handOverText(slot, buffer, size, [&] { return lastErrorText(slot); });
}

uint16_t Ostrel_MasterShutdown(uint8_t slot) {
  return operation(slot, {check::slot(slot)}, [&] { return SlotTable::instance().at(slot).shutdown(); });
}

uint16_t Ostrel_SlowRateTune(uint8_t slot, uint16_t sdoTimeout_ms, uint16_t supervisionTime_ms) {
  return onSlot(slot, {check::that(sdoTimeout_ms != 0 && supervisionTime_ms != 0, ResultCode::InvalidArgument)},
                [&](RunningSlot& s) {
                  return s.onEngine([&](Master& master, DeviceSide*) {
                    master.setTiming({.sdoTimeout = ostrel::canopen::fromMillis(sdoTimeout_ms),
                                      .supervisionTime = ostrel::canopen::fromMillis(supervisionTime_ms)});
                    return ResultCode::Ok;
                  });
                });
}

uint16_t Ostrel_ListenModeSet(uint8_t slot, uint8_t on, uint8_t mode) {
  return onSlot(slot, {check::mode(mode)}, [&](RunningSlot& s) {
    // Services that fell silent while listening (supervision, SDO transfers) would not pick up
    // where they were: listening ends only with a restart of the slot.
    if (on == 0)
      return s.onEngine([](Master& master, DeviceSide*) { return master.listenOnly(); }) ? ResultCode::InvalidArgument
                                                                                         : ResultCode::Ok;
    // One engine task tests and sets, so of two concurrent calls exactly one switches.
    const bool switched = s.onEngine([](Master& master, DeviceSide*) {
      if (master.listenOnly()) return false;
      master.setListenOnly();
      return true;
    });
    // Someone else now has to drive a simulated network: its plant master.
    if (switched) s.startPlantMaster();
    return ResultCode::Ok;
  });
}

}  // extern "C"
