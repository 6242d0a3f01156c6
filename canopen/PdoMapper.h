#pragma once
// A PDO mapping compiled against a dictionary: every entry resolved once to its object's value
// bytes and its bit position in the frame, so that a PDO is received or sent with a few copies
// and no lookups.
//
// Bit order is CiA 301's: the first mapped entry starts at bit 0 of byte 0, values are little-
// endian, and each entry follows the previous one without padding. An entry shorter than its
// object carries the object's low bits; on reception the object's other bits are cleared
// (the value is zero-extended). Dummy entries (index 0x0001..0x0007, the data types BOOLEAN to
// UNSIGNED32) occupy bits without touching any object: skipped on reception, zero on transmission.
//
// The compiled form points at dictionary entries. Entries are never removed and keep their type
// (ObjectDictionary::add refuses to change it), so it stays valid as long as the dictionary.
// Access rights and mappability are checked when compiling; changes to them apply from the next.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "canopen/ObjectDictionary.h"
#include "canopen/PdoConfig.h"
#include "canopen/SdoAbort.h"

namespace ostrel::canopen {

enum class PdoDirection : std::uint8_t {
  Receive,   // objects are written from frames: they must be writable
  Transmit,  // objects are read into frames: they must be readable
};

using PdoBytes = std::array<std::uint8_t, 8>;

class PdoMapper {
 public:
  static constexpr std::uint32_t kMaxBits = 64;

  // An empty mapping: a PDO of zero bytes.
  PdoMapper() = default;

  // Validates and resolves `mapping`; on an error *this is left as it was. Errors:
  // NotMappable (no such object, not PDO-mappable, wrong access for the direction, or a type
  // without a fixed size), ParameterIncompatible (an entry of 0 bits or longer than its object),
  // PdoLengthExceeded (more than 64 bits in all).
  SdoAbort compile(ObjectDictionary& od, std::span<const PdoMapping> mapping, PdoDirection direction);

  // Bytes a frame needs to carry every mapped bit.
  std::uint8_t frameBytes() const { return frameBytes_; }

  // Writes the mapped objects from a frame's payload (all eight bytes readable; bits beyond
  // frameBytes() are not looked at).
  void unpack(const PdoBytes& frame) const;
  // The payload built from the mapped objects; bytes beyond frameBytes() are zero.
  PdoBytes pack() const;

 private:
  struct Slot {
    ObjectEntry* object;
    std::uint8_t bitOffset;
    std::uint8_t bits;
    std::uint8_t objectBytes;
    bool byteAligned;  // whole bytes at a byte boundary: a plain copy
  };
  std::vector<Slot> slots_;
  std::uint8_t frameBytes_ = 0;
};

}  // namespace ostrel::canopen
