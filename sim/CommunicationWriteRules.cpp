/*
 * Checks SDO writes to the SYNC, EMCY and PDO communication and mapping objects before they are
 * stored, and returns the refusing SdoAbort or None. All COB-ID rules go through checkCobId. A
 * mapping is checked by compiling it with a throwaway PdoMapper, so its aborts become the write's.
 */
#include "sim/CommunicationWriteRules.h"

#include <vector>

#include "canopen/PdoConfig.h"

namespace ostrel::sim {
namespace {

using canopen::PdoConfig;
using canopen::SdoAbort;

constexpr std::uint32_t kValidityBits = 0x3FFFFFFF;   // bits 0..29: fixed while the object is valid
constexpr std::uint32_t kExtendedFrame = 0x20000000;  // bit 29: a 29-bit CAN-ID
constexpr std::uint32_t kBit30 = 0x40000000;

constexpr bool isValid(std::uint32_t cobId) { return (cobId & PdoConfig::kInvalid) == 0; }

SdoAbort checkCobId(std::uint32_t current, std::uint32_t value, bool bit30Allowed) {
  // Bit 29 is refused for every COB-ID; bit 30 is refused only when the caller forbids it.
  if ((value & kExtendedFrame) != 0 || (!bit30Allowed && (value & kBit30) != 0)) return SdoAbort::InvalidValue;
  // The CAN-ID is checked when the object becomes valid, as the PDOs do: CiA 301 restricts the
  // same CAN-IDs for every configurable COB-ID.
  if (!isValid(value)) return SdoAbort::None;
  if (const SdoAbort a = canopen::checkPdoCobId(value); a != SdoAbort::None) return a;
  // Example: current 0x181 (valid) and value 0x182 give XOR 0x003, which lies in bits 0..29, so
  // the write is InvalidValue. Writing 0x80000181 first makes the current value invalid, and then
  // any ID passes this step.
  if (isValid(current) && ((current ^ value) & kValidityBits) != 0) return SdoAbort::InvalidValue;
  return SdoAbort::None;
}

bool isReservedType(canopen::PdoDirection direction, std::uint64_t type) {
  if (type >= 241 && type <= 251) return true;
  return direction == canopen::PdoDirection::Receive && (type == 252 || type == 253);
}

SdoAbort checkMapping(canopen::ObjectDictionary& od, canopen::PdoDirection direction,
                      const std::vector<canopen::PdoMapping>& mapping) {
  // The scratch mapper is only used for the abort its compile() returns and is discarded with the
  // call.
  canopen::PdoMapper scratch;
  return scratch.compile(od, mapping, direction);
}

}  // namespace

// With kInvalid as the current value and bit 31 of the value cleared, checkCobId sees a valid
// value with nothing to keep. So the CAN-ID is always checked, and any change of it is allowed.
SdoAbort checkSyncCobIdWrite(std::uint32_t value) {
  // Bit 31 is "do not care" for SYNC; bit 30 would make this device the SYNC producer.
  return checkCobId(PdoConfig::kInvalid, value & ~PdoConfig::kInvalid, false);
}

SdoAbort checkEmcyCobIdWrite(std::uint32_t current, std::uint32_t value) { return checkCobId(current, value, false); }

SdoAbort checkPdoCommunicationWrite(canopen::PdoDirection direction, std::uint32_t currentCobId, std::uint8_t sub,
                                    std::uint64_t value) {
  switch (sub) {
    case 1: return checkCobId(currentCobId, static_cast<std::uint32_t>(value), true);
    case 2: return isReservedType(direction, value) ? SdoAbort::InvalidValue : SdoAbort::None;
    case 3:
    case 6: return isValid(currentCobId) ? SdoAbort::DeviceState : SdoAbort::None;
    default: return SdoAbort::None;
  }
}

SdoAbort checkPdoMappingWrite(canopen::ObjectDictionary& od, canopen::PdoDirection direction, std::uint16_t mapIndex,
                              bool pdoValid, std::uint8_t sub, std::uint64_t value) {
  if (pdoValid) return SdoAbort::DeviceState;
  if (sub != 0) {
    // Entries change only while sub-index 0 is 0; a missing sub-index 0 reads as 0 here.
    if (od.getUnsigned(mapIndex, 0).value_or(0) != 0) return SdoAbort::DeviceState;
    if (value == 0) return SdoAbort::None;  // an unused entry
    return checkMapping(od, direction, {canopen::PdoMapping::fromRaw(static_cast<std::uint32_t>(value))});
  }
  std::vector<canopen::PdoMapping> mapping;
  // Writing sub 0 = n compiles stored entries 1..n, and n = 0 compiles an empty mapping. An n
  // above 255, or an entry the dictionary lacks, gives ValueTooHigh.
  for (std::uint64_t i = 1; i <= value; ++i) {
    const auto raw = i <= 0xFF ? od.getUnsigned(mapIndex, static_cast<std::uint8_t>(i)) : std::nullopt;
    if (!raw) return SdoAbort::ValueTooHigh;
    mapping.push_back(canopen::PdoMapping::fromRaw(static_cast<std::uint32_t>(*raw)));
  }
  return checkMapping(od, direction, mapping);
}

}  // namespace ostrel::sim
