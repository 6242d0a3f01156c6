#pragma once
// Emergency error codes a simulated device raises, and the error-register bits (object 0x1001)
// each sets (CiA 301).

#include <cstdint>
#include <string_view>

#include "canopen/EmcyProducer.h"

namespace ostrel::sim {

namespace fault {
inline constexpr std::uint16_t kOutputOverload = 0x2310;  // current, device output side: over-current
}  // namespace fault

namespace errorBit {
inline constexpr std::uint8_t kGeneric = 0x01;
inline constexpr std::uint8_t kCurrent = 0x02;
inline constexpr std::uint8_t kVoltage = 0x04;
inline constexpr std::uint8_t kTemperature = 0x08;
inline constexpr std::uint8_t kCommunication = 0x10;
inline constexpr std::uint8_t kManufacturer = 0x80;
}  // namespace errorBit

// The bits an error code sets: generic always, plus the bit of the code's class. 0 for the error reset.
constexpr std::uint8_t errorRegisterBits(std::uint16_t code) {
  if (code == canopen::emcy::kErrorReset) return 0;
  const std::uint8_t classBit = [code]() -> std::uint8_t {
    switch (code >> 12) {
      case 0x2: return errorBit::kCurrent;
      case 0x3: return errorBit::kVoltage;
      case 0x4: return errorBit::kTemperature;
      case 0x8: return (code >> 8) == 0x81 || (code >> 8) == 0x82 ? errorBit::kCommunication : 0;
      case 0xF: return (code >> 8) == 0xFF ? errorBit::kManufacturer : 0;
      default: return 0;
    }
  }();
  return static_cast<std::uint8_t>(errorBit::kGeneric | classBit);
}

// What a person reads for a code: "output overload", "error reset", or its CiA 301 class.
std::string_view describeEmcy(std::uint16_t code);

}  // namespace ostrel::sim
