#pragma once
// An object dictionary: entries addressed by index and sub-index, with CiA 301 data types,
// access rights and PDO mappability, and the read/write checks an SDO server applies.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "canopen/SdoAbort.h"

namespace ostrel::canopen {

enum class DataType : std::uint16_t {
  Boolean = 0x0001,
  Integer8 = 0x0002,
  Integer16 = 0x0003,
  Integer32 = 0x0004,
  Unsigned8 = 0x0005,
  Unsigned16 = 0x0006,
  Unsigned32 = 0x0007,
  Real32 = 0x0008,
  VisibleString = 0x0009,
  OctetString = 0x000A,
  UnicodeString = 0x000B,
  TimeOfDay = 0x000C,
  TimeDifference = 0x000D,
  Domain = 0x000F,
  Integer24 = 0x0010,
  Real64 = 0x0011,
  Integer40 = 0x0012,
  Integer48 = 0x0013,
  Integer56 = 0x0014,
  Integer64 = 0x0015,
  Unsigned24 = 0x0016,
  Unsigned40 = 0x0018,
  Unsigned48 = 0x0019,
  Unsigned56 = 0x001A,
  Unsigned64 = 0x001B,
};

// Size in bytes of a fixed-size type; 0 for strings and domains (and unknown types).
std::size_t sizeOf(DataType type);
bool isKnown(DataType type);
// INTEGER8..INTEGER64: values are two's complement.
bool isSigned(DataType type);

enum class Access : std::uint8_t { ReadOnly, WriteOnly, ReadWrite, Const };

struct ObjectEntry {
  DataType type = DataType::Unsigned8;
  Access access = Access::ReadWrite;
  bool pdoMappable = false;
  std::vector<std::uint8_t> value;  // little-endian for numbers; never resized for fixed types

  bool readable() const { return access != Access::WriteOnly; }
  bool writable() const { return access == Access::WriteOnly || access == Access::ReadWrite; }
};

// What an SDO server serves: a dictionary, or an application answering requests itself.
class ObjectAccess {
 public:
  // On success `out` views the value; it stays valid until the next call on this object.
  virtual SdoAbort read(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t>& out) = 0;
  virtual SdoAbort write(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data) = 0;

 protected:
  ~ObjectAccess() = default;
};

class ObjectDictionary final : public ObjectAccess {
 public:
  // Runs before an SDO write is stored: a non-None result refuses the write with that abort.
  using WriteHook = std::function<SdoAbort(std::uint8_t sub, std::span<const std::uint8_t> data)>;

  // Adds an entry, or replaces the access, mappability and value of an existing one. A fixed-size
  // value is resized to its type's size. An entry keeps its first type: adding it again with
  // another is refused (false, nothing changed), so that a fixed-size value keeps its size for
  // the dictionary's lifetime and PDO mappings compiled against it stay valid.
  bool add(std::uint16_t index, std::uint8_t sub, DataType type, Access access, std::span<const std::uint8_t> value,
           bool pdoMappable = false);
  bool addUnsigned(std::uint16_t index, std::uint8_t sub, DataType type, Access access, std::uint64_t value,
                   bool pdoMappable = false);

  ObjectEntry* find(std::uint16_t index, std::uint8_t sub);
  const ObjectEntry* find(std::uint16_t index, std::uint8_t sub) const;
  bool contains(std::uint16_t index) const { return subCounts_.count(index) != 0; }
  std::size_t size() const { return entries_.size(); }

  // Local access by the application, without access-right checks.
  std::optional<std::uint64_t> getUnsigned(std::uint16_t index, std::uint8_t sub) const;
  bool setUnsigned(std::uint16_t index, std::uint8_t sub, std::uint64_t value);

  void setWriteHook(std::uint16_t index, WriteHook hook);

  // SDO access, with CiA 301 checks and aborts.
  SdoAbort read(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t>& out) override;
  SdoAbort write(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data) override;

  template <typename F>
  void forEach(F&& f) const {
    for (const auto& [key, entry] : entries_)
      f(static_cast<std::uint16_t>(key >> 8), static_cast<std::uint8_t>(key & 0xFF), entry);
  }

 private:
  static constexpr std::uint32_t key(std::uint16_t index, std::uint8_t sub) {
    return (std::uint32_t{index} << 8) | sub;
  }
  SdoAbort locate(std::uint16_t index, std::uint8_t sub, ObjectEntry*& entry);

  // Node-based, and entries are never removed: their addresses stay valid (PDO mappings keep them).
  std::unordered_map<std::uint32_t, ObjectEntry> entries_;
  std::unordered_map<std::uint16_t, std::uint16_t> subCounts_;
  std::unordered_map<std::uint16_t, WriteHook> hooks_;
};

}  // namespace ostrel::canopen
