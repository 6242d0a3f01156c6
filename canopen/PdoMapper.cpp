/*
 * Compiles a PDO mapping into slots, then moves bits between frames and dictionary values.
 * compile() walks the mapping once. Each real entry becomes a slot holding its object, bit offset,
 * width, object size and whether a plain byte copy suffices. Dummy entries only advance the
 * offset. unpack() and pack() treat the eight-byte payload as one little-endian 64-bit word,
 * shifting and masking each slot into place.
 */
#include "canopen/PdoMapper.h"

#include <cstring>

namespace ostrel::canopen {
namespace {

// Dummy indices name a data type, not an object, so compile() casts the index to DataType to get
// the width an entry may not exceed.
constexpr bool isDummyIndex(std::uint16_t index) { return index >= 0x0001 && index <= 0x0007; }

// Shifting a 64-bit one by 64 is undefined, hence the special case; e.g. bits=12 gives 0xFFF.
constexpr std::uint64_t lowBits(std::uint8_t bits) {
  return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

std::uint64_t loadLittleEndian(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{bytes[i]} << (8 * i);
  return v;
}

void storeLittleEndian(std::uint64_t v, std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

SdoAbort PdoMapper::compile(ObjectDictionary& od, std::span<const PdoMapping> mapping, PdoDirection direction) {
  std::vector<Slot> slots;
  std::uint32_t offset = 0;
  for (const PdoMapping& m : mapping) {
    std::size_t objectBytes = 0;
    ObjectEntry* object = nullptr;
    if (isDummyIndex(m.index)) {
      objectBytes = sizeOf(static_cast<DataType>(m.index));
    } else {
      object = od.find(m.index, m.sub);
      if (object == nullptr || !object->pdoMappable) return SdoAbort::NotMappable;
      const bool allowed = direction == PdoDirection::Receive ? object->writable() : object->readable();
      objectBytes = sizeOf(object->type);
      if (!allowed || objectBytes == 0 || object->value.size() != objectBytes) return SdoAbort::NotMappable;
    }
    if (m.bits == 0 || m.bits > 8 * objectBytes) return SdoAbort::ParameterIncompatible;
    // Running total: four 16-bit entries reach exactly 64 and pass; a fifth entry fails.
    if (offset + m.bits > kMaxBits) return SdoAbort::PdoLengthExceeded;
    if (object != nullptr) {
      const bool aligned = offset % 8 == 0 && m.bits % 8 == 0;
      slots.push_back(
          {object, static_cast<std::uint8_t>(offset), m.bits, static_cast<std::uint8_t>(objectBytes), aligned});
    }
    offset += m.bits;
  }
  // Assigned only after every entry passed, so a failed compile leaves the previous slots in use.
  slots_ = std::move(slots);
  // Rounded up: 12 mapped bits need (12+7)/8 = 2 bytes.
  frameBytes_ = static_cast<std::uint8_t>((offset + 7) / 8);
  return SdoAbort::None;
}

void PdoMapper::unpack(const PdoBytes& frame) const {
  const std::uint64_t word = loadLittleEndian(frame.data(), frame.size());
  for (const Slot& s : slots_) {
    std::uint8_t* value = s.object->value.data();
    if (s.byteAligned) {
      const std::size_t n = s.bits / 8u;
      std::memcpy(value, frame.data() + s.bitOffset / 8u, n);
      // E.g. 16 bits mapped to a 4-byte object copies 2 bytes and clears the upper 2.
      if (n < s.objectBytes) std::memset(value + n, 0, s.objectBytes - n);
    } else {
      // E.g. bitOffset 4, bits 12 takes word bits 4..15 into the object's low 12 bits.
      storeLittleEndian((word >> s.bitOffset) & lowBits(s.bits), value, s.objectBytes);
    }
  }
}

PdoBytes PdoMapper::pack() const {
  std::uint64_t word = 0;
  for (const Slot& s : slots_) {
    // Masking to the mapped width keeps the object's higher bits from spilling into the next
    // slot's bits.
    const std::uint64_t v = loadLittleEndian(s.object->value.data(), s.objectBytes) & lowBits(s.bits);
    word |= v << s.bitOffset;
  }
  PdoBytes frame{};
  storeLittleEndian(word, frame.data(), frameBytes_);
  return frame;
}

}  // namespace ostrel::canopen
