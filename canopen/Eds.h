#pragma once
// Reads a device description, EDS or DCF (CiA 306), into an object dictionary and the PDO configuration it
// defines. Files written by other tools are often sloppy, so letter case, spacing, unknown sections and unknown
// keys are tolerated; whatever would change what the dictionary means (a bad number, a value outside its type, an
// unknown type, a section or key that is read given twice, a listed object without its section) is an error that
// names the line. Every input is bounded: no file can make the reader crash, loop or use memory without limit.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "canopen/EdsError.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/PdoConfig.h"

namespace ostrel::canopen {

inline constexpr std::size_t kEdsMaxFileBytes = std::size_t{4} << 20;
inline constexpr std::size_t kEdsMaxLineLength = 4096;
inline constexpr std::size_t kEdsMaxSections = std::size_t{1} << 17;
inline constexpr std::size_t kEdsMaxSubObjects = std::size_t{1} << 17;   // dictionary entries
inline constexpr std::size_t kEdsMaxValueBytes = std::size_t{16} << 20;  // all values together

// [DeviceInfo]; each field only when the file gives it.
struct EdsDeviceInfo {
  std::string vendorName;
  std::string productName;
  std::optional<std::uint32_t> vendorNumber;
  std::optional<std::uint32_t> productNumber;
  std::optional<std::uint32_t> revisionNumber;
};

struct EdsPdo {
  std::uint16_t number = 0;  // 1..512: receive PDO n is 0x1400+n-1 / 0x1600+n-1, transmit PDO n 0x1800+n-1 / 0x1A00+n-1
  PdoConfig config;
};

struct EdsDevice {
  ObjectDictionary dictionary;  // numbers little-endian, $NODEID resolved, DCF ParameterValue over DefaultValue
  std::vector<EdsPdo> rpdos;    // every receive PDO whose communication object has sub-index 1, by number
  std::vector<EdsPdo> tpdos;    // likewise for transmit PDOs; invalid ones (COB-ID bit 31) included
  EdsDeviceInfo info;
  std::map<std::uint16_t, std::string> objectNames;  // ParameterName of each object
  std::map<std::uint32_t, std::string> subNames;     // of ARRAY/RECORD sub-objects, by index << 8 | sub
};

class EdsResult {
 public:
  EdsResult(EdsDevice device) : value_(std::move(device)) {}
  EdsResult(EdsError error) : value_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<EdsDevice>(value_); }
  // Only when ok().
  EdsDevice& device() { return std::get<EdsDevice>(value_); }
  const EdsDevice& device() const { return std::get<EdsDevice>(value_); }
  // Only when !ok().
  const EdsError& error() const { return std::get<EdsError>(value_); }

 private:
  std::variant<EdsDevice, EdsError> value_;
};

// Objects are those listed in [MandatoryObjects], [OptionalObjects] and [ManufacturerObjects]; $NODEID in values
// is replaced by nodeId as given. What makes a text an EDS at all is a MissingSection error when absent: a
// [DeviceInfo] section, a [MandatoryObjects] list, objects 0x1000, 0x1001 and 0x1018 listed (in any of the lists)
// with 0x1018 sub-index 1, the vendor ID, and the list of every kind of object the file has a section for
// (0x2000..0x5FFF manufacturer, others optional). A section the file lacks has line 0.
EdsResult parseEds(std::string_view text, std::uint8_t nodeId);

// A missing or unreadable file is FileUnreadable, one above kEdsMaxFileBytes TooLarge; both with line 0.
EdsResult loadEds(const std::filesystem::path& path, std::uint8_t nodeId);

}  // namespace ostrel::canopen
