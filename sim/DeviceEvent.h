#pragma once
// What happens on a simulated device, told so that a person can follow it: one event per boot-up,
// NMT state change or reset, SDO access, change of the outputs and emergency message.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "canopen/ObjectDictionary.h"
#include "canopen/Time.h"

namespace ostrel::sim {

enum class DeviceEventKind : std::uint8_t {
  BootUp,          // the boot-up message went out (power-on or after a reset)
  NmtState,        // the master changed the NMT state, or commanded a reset
  SdoRead,         // a client read an object, or was refused
  SdoWrite,        // a client wrote an object, or was refused
  OutputsChanged,  // digital or analog outputs took new values (RPDO, SDO, overload, reset)
  Emcy,            // an emergency message was sent, or could not be
};

std::string_view toString(DeviceEventKind kind);

struct DeviceEvent {
  DeviceEventKind kind = DeviceEventKind::BootUp;
  canopen::Micros at{0};  // engine time
  std::uint8_t nodeId = 0;
  // One line, e.g. "SDO write 0x1017 sub 0 (Producer heartbeat time) = 1000 (0x03E8)".
  std::string text;
};

// "0x1017 sub 0 (Producer heartbeat time)"; without the parenthesis when the name is empty.
std::string objectText(std::uint16_t index, std::uint8_t sub, std::string_view name);
// A value as a person reads it: numbers of up to 8 bytes in decimal and hex ("1000 (0x03E8)", signed
// types signed), strings quoted, anything else as its byte count.
std::string valueText(canopen::DataType type, std::span<const std::uint8_t> value);
// " refused: <CiA 301 description> (0x06020000)"
std::string refusalText(canopen::SdoAbort abort);
// "0x" and `digits` upper-case hex digits.
std::string hexText(std::uint64_t value, int digits);

}  // namespace ostrel::sim
