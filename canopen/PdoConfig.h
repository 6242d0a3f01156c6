#pragma once
// PDO communication and mapping parameters as CiA 301 lays them out in the object dictionary
// (receive PDO n: 0x1400+n / 0x1600+n, transmit PDO n: 0x1800+n / 0x1A00+n).

#include <cstdint>
#include <optional>
#include <vector>

#include "canopen/ObjectDictionary.h"
#include "canopen/SdoAbort.h"

namespace ostrel::canopen {

// One mapping entry, 0xIIIISSLL: object index, sub-index and length in bits.
struct PdoMapping {
  std::uint16_t index = 0;
  std::uint8_t sub = 0;
  std::uint8_t bits = 0;

  static constexpr PdoMapping fromRaw(std::uint32_t raw) {
    return {static_cast<std::uint16_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw)};
  }
  constexpr std::uint32_t raw() const { return (std::uint32_t{index} << 16) | (std::uint32_t{sub} << 8) | bits; }
  friend constexpr bool operator==(const PdoMapping&, const PdoMapping&) = default;
};

struct PdoConfig {
  // COB-ID (sub-index 1): bits 10..0 the CAN-ID, or with bit 29 set a 29-bit CAN-ID in bits 28..0
  // (not supported); and these flags:
  static constexpr std::uint32_t kInvalid = 0x80000000;  // bit 31: PDO does not exist / not valid
  static constexpr std::uint32_t kNoRtr = 0x40000000;    // bit 30: no RTR allowed on this PDO

  std::uint32_t cobId = kInvalid;        // sub-index 1, as stored
  std::uint8_t transmissionType = 0xFF;  // sub-index 2
  std::uint16_t inhibitTime_100us = 0;   // sub-index 3, transmit PDOs
  std::uint16_t eventTimer_ms = 0;       // sub-index 5
  std::uint8_t syncStart = 0;            // sub-index 6, transmit PDOs
  std::vector<PdoMapping> mapping;       // at most 64 entries

  // Bit 31 clear: the PDO exists and is to run (see checkPdoCobId() for whether it can).
  bool valid() const { return (cobId & kInvalid) == 0; }
  bool rtrAllowed() const { return (cobId & kNoRtr) == 0; }
  std::uint16_t canId() const { return static_cast<std::uint16_t>(cobId & 0x7FF); }
  std::uint32_t mappedBits() const;
  friend bool operator==(const PdoConfig&, const PdoConfig&) = default;
};

// Whether a PDO can run on the CAN-ID of this COB-ID, bits 31 and 30 aside: InvalidValue for a
// 29-bit CAN-ID (bit 29, or any of bits 28..11, set) and for a CAN-ID that CiA 301 restricts to
// other services (NMT, SDO, NMT error control, reserved); None otherwise.
SdoAbort checkPdoCobId(std::uint32_t cobId);

// The parameters of one PDO from a dictionary; nullopt when the communication object is absent.
// Missing sub-indices keep their defaults; mapping entries beyond sub-index 0's count are ignored.
std::optional<PdoConfig> readPdoConfig(const ObjectDictionary& od, std::uint16_t commIndex, std::uint16_t mapIndex);

// The CiA 301 pre-defined connection set: the default COB-ID of receive/transmit PDO 1..4.
constexpr std::uint16_t defaultTpdoCobId(std::uint8_t pdo1to4, std::uint8_t nodeId) {
  return static_cast<std::uint16_t>(0x180 + 0x100 * (pdo1to4 - 1) + nodeId);
}
constexpr std::uint16_t defaultRpdoCobId(std::uint8_t pdo1to4, std::uint8_t nodeId) {
  return static_cast<std::uint16_t>(0x200 + 0x100 * (pdo1to4 - 1) + nodeId);
}

}  // namespace ostrel::canopen
