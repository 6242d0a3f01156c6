/*
 * Stores entries in one hash map keyed by index shifted left 8 bits, OR'd with the sub-index.
 * subCounts_ counts the sub-indices of each index, so an SDO lookup can tell a missing sub-index
 * from a missing object. Write hooks are kept per index and run only on the SDO write path, after
 * the access and length checks and before the value is stored. add fixes an entry's type on first
 * insertion. getUnsigned and setUnsigned read and write little-endian numbers without checking
 * access rights.
 */
#include "canopen/ObjectDictionary.h"

#include <algorithm>

namespace ostrel::canopen {

// A size of 0 marks a variable-length type, and isKnown uses it to tell a string or domain from a
// code outside the table.
std::size_t sizeOf(DataType type) {
  switch (type) {
    case DataType::Boolean:
    case DataType::Integer8:
    case DataType::Unsigned8: return 1;
    case DataType::Integer16:
    case DataType::Unsigned16: return 2;
    case DataType::Integer24:
    case DataType::Unsigned24: return 3;
    case DataType::Integer32:
    case DataType::Unsigned32:
    case DataType::Real32: return 4;
    case DataType::Integer40:
    case DataType::Unsigned40: return 5;
    case DataType::Integer48:
    case DataType::Unsigned48:
    case DataType::TimeOfDay:
    case DataType::TimeDifference: return 6;
    case DataType::Integer56:
    case DataType::Unsigned56: return 7;
    case DataType::Integer64:
    case DataType::Unsigned64:
    case DataType::Real64: return 8;
    case DataType::VisibleString:
    case DataType::OctetString:
    case DataType::UnicodeString:
    case DataType::Domain: return 0;
  }
  // Reached only for a value that names no enumerator, such as a cast 0x000E, which isKnown then
  // reports as unknown.
  return 0;
}

bool isSigned(DataType type) {
  switch (type) {
    case DataType::Integer8:
    case DataType::Integer16:
    case DataType::Integer24:
    case DataType::Integer32:
    case DataType::Integer40:
    case DataType::Integer48:
    case DataType::Integer56:
    case DataType::Integer64: return true;
    default: return false;
  }
}

bool isKnown(DataType type) {
  switch (type) {
    case DataType::VisibleString:
    case DataType::OctetString:
    case DataType::UnicodeString:
    case DataType::Domain: return true;
    default: return sizeOf(type) != 0;
  }
}

bool ObjectDictionary::add(std::uint16_t index, std::uint8_t sub, DataType type, Access access,
                           std::span<const std::uint8_t> value, bool pdoMappable) {
  // try_emplace builds a default entry only for a new key, so an existing entry keeps its address.
  const auto [it, inserted] = entries_.try_emplace(key(index, sub));
  ObjectEntry& e = it->second;
  // The type check comes before any assignment, so a refused call leaves the entry unchanged.
  if (!inserted && e.type != type) return false;
  // The count grows only on first insertion, so adding an existing sub-index again does not
  // inflate it.
  if (inserted) ++subCounts_[index];
  e.type = type;
  e.access = access;
  e.pdoMappable = pdoMappable;
  e.value.assign(value.begin(), value.end());
  // Pads or truncates a fixed-size value: Unsigned16 given {0x34} stores {0x34, 0x00}, and given
  // three bytes keeps the first two. Variable types keep the given length.
  if (const std::size_t n = sizeOf(type)) e.value.resize(n, 0);
  return true;
}

bool ObjectDictionary::addUnsigned(std::uint16_t index, std::uint8_t sub, DataType type, Access access,
                                   std::uint64_t value, bool pdoMappable) {
  std::uint8_t bytes[8];
  // Little-endian: 0x1234 gives 34 12 00 00 00 00 00 00.
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  const std::size_t n = sizeOf(type);
  // A variable-length type has size 0, so it receives all 8 bytes.
  return add(index, sub, type, access, std::span(bytes, n == 0 ? 8 : n), pdoMappable);
}

ObjectEntry* ObjectDictionary::find(std::uint16_t index, std::uint8_t sub) {
  const auto it = entries_.find(key(index, sub));
  return it == entries_.end() ? nullptr : &it->second;
}

const ObjectEntry* ObjectDictionary::find(std::uint16_t index, std::uint8_t sub) const {
  const auto it = entries_.find(key(index, sub));
  return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::uint64_t> ObjectDictionary::getUnsigned(std::uint16_t index, std::uint8_t sub) const {
  const ObjectEntry* e = find(index, sub);
  // Values that are empty or longer than 8 bytes cannot be a 64-bit number.
  if (e == nullptr || e->value.empty() || e->value.size() > 8) return std::nullopt;
  std::uint64_t v = 0;
  // Bytes {0x34, 0x12} give 0x1234. Signed types are not sign-extended.
  for (std::size_t i = 0; i < e->value.size(); ++i) v |= std::uint64_t{e->value[i]} << (8 * i);
  return v;
}

bool ObjectDictionary::setUnsigned(std::uint16_t index, std::uint8_t sub, std::uint64_t value) {
  ObjectEntry* e = find(index, sub);
  if (e == nullptr || e->value.empty() || e->value.size() > 8) return false;
  // Bits beyond the entry's length are dropped and the length never changes: 0x12345 into a 2-byte
  // entry stores 0x2345.
  for (std::size_t i = 0; i < e->value.size(); ++i) e->value[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return true;
}

void ObjectDictionary::setWriteHook(std::uint16_t index, WriteHook hook) { hooks_[index] = std::move(hook); }

SdoAbort ObjectDictionary::locate(std::uint16_t index, std::uint8_t sub, ObjectEntry*& entry) {
  entry = find(index, sub);
  if (entry != nullptr) return SdoAbort::None;
  // NoSubIndex when the index has other sub-indices; otherwise NoObject.
  return contains(index) ? SdoAbort::NoSubIndex : SdoAbort::NoObject;
}

SdoAbort ObjectDictionary::read(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t>& out) {
  ObjectEntry* e = nullptr;
  if (const SdoAbort a = locate(index, sub, e); a != SdoAbort::None) return a;
  // Only WriteOnly is refused; Const and ReadOnly read normally.
  if (!e->readable()) return SdoAbort::WriteOnly;
  out = e->value;
  return SdoAbort::None;
}

SdoAbort ObjectDictionary::write(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data) {
  ObjectEntry* e = nullptr;
  if (const SdoAbort a = locate(index, sub, e); a != SdoAbort::None) return a;
  if (!e->writable()) return SdoAbort::ReadOnly;
  // Variable-length types accept any length.
  if (const std::size_t n = sizeOf(e->type); n != 0 && data.size() != n)
    return data.size() > n ? SdoAbort::LengthTooHigh : SdoAbort::LengthTooLow;
  // A hook that holds an empty function is skipped.
  if (const auto hook = hooks_.find(index); hook != hooks_.end() && hook->second) {
    if (const SdoAbort a = hook->second(sub, data); a != SdoAbort::None) return a;
  }
  // For fixed types the length was checked above, so the size stays the same.
  e->value.assign(data.begin(), data.end());
  return SdoAbort::None;
}

}  // namespace ostrel::canopen
