/*
 * Defines the abort codes as an enum whose underlying values are the 32-bit codes themselves. A
 * received code therefore converts with a plain cast, and code() gives the value to send, with no
 * lookup table.
 */
#pragma once
// SDO abort codes of CiA 301, carried as their real 32-bit values.

#include <cstdint>
#include <string_view>

namespace ostrel::canopen {

// None is 0 and serves as the success result of compile, configure and the SDO paths.
enum class SdoAbort : std::uint32_t {
  None = 0,
  ToggleBit = 0x05030000,
  Timeout = 0x05040000,
  InvalidCommand = 0x05040001,
  InvalidBlockSize = 0x05040002,
  InvalidSequence = 0x05040003,
  CrcError = 0x05040004,
  OutOfMemory = 0x05040005,
  UnsupportedAccess = 0x06010000,
  WriteOnly = 0x06010001,
  ReadOnly = 0x06010002,
  NoObject = 0x06020000,
  NotMappable = 0x06040041,
  PdoLengthExceeded = 0x06040042,
  ParameterIncompatible = 0x06040043,
  InternalIncompatible = 0x06040047,
  HardwareError = 0x06060000,
  TypeMismatch = 0x06070010,
  LengthTooHigh = 0x06070012,
  LengthTooLow = 0x06070013,
  NoSubIndex = 0x06090011,
  InvalidValue = 0x06090030,
  ValueTooHigh = 0x06090031,
  ValueTooLow = 0x06090032,
  MaxBelowMin = 0x06090036,
  NoResource = 0x060A0023,
  General = 0x08000000,
  DataNotStored = 0x08000020,
  LocalControl = 0x08000021,
  DeviceState = 0x08000022,
  NoDictionary = 0x08000023,
  NoData = 0x08000024,
};

// E.g. code(SdoAbort::NotMappable) gives 0x06040041.
constexpr std::uint32_t code(SdoAbort a) { return static_cast<std::uint32_t>(a); }

// The CiA 301 description of a code, or "unknown abort code".
std::string_view describe(SdoAbort abort);

}  // namespace ostrel::canopen
