#pragma once
// The INI layer of EDS/DCF files: [sections] of key=value lines, ';' comment lines, CRLF or LF line ends and an
// optional UTF-8 byte order mark. Names and keys match case-insensitively and ignore the spacing around them.
// All views point into the parsed text, which must outlive the IniFile. Parsing costs no allocation per key:
// a file of hundreds of thousands of keys is read in one pass into a few flat tables.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canopen/EdsError.h"

namespace ostrel::canopen {

struct IniEntry {
  std::string_view key;    // as written, for messages
  std::string_view value;  // without surrounding white space
  std::size_t line = 0;
  std::size_t repeatLine = 0;  // line of a later entry with the same key; 0 if none
};

struct IniSection {
  std::string name;        // lower case, white space removed: "1018sub2", "deviceinfo"
  std::string_view title;  // as written between the brackets, for messages
  std::size_t line = 0;
  std::span<const IniEntry> entries;  // in file order; a repeated key keeps only its first entry
};

struct IniLimits {
  std::size_t maxLineLength = 0;
  std::size_t maxSections = 0;
};

// A parsed file: its sections in file order, and every section's entries by key.
class IniFile {
 public:
  IniFile() = default;
  IniFile(const IniFile&) = delete;  // the sections' entries point into this object
  IniFile& operator=(const IniFile&) = delete;

  const std::vector<IniSection>& sections() const { return sections_; }
  // The entry of `section` (one of sections()) for a key given in lower case, or nullptr.
  const IniEntry* find(const IniSection& section, std::string_view lowerKey) const;

 private:
  friend std::optional<EdsError> parseIni(std::string_view text, const IniLimits& limits, IniFile& out);

  // Sections of a few entries are searched entry by entry; larger ones (an object list, a value table, a long
  // [Comments]) through an open-addressing table over entries_, keyed by (section, case-folded key).
  static constexpr std::size_t kScannedEntries = 16;
  static constexpr std::size_t kNone = ~std::size_t{0};
  struct Slot {
    std::uint32_t entry = kEmpty;
    std::uint32_t hash = 0;
  };
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

  // Adds an entry to the last section; a repeated key only records its line in the first entry.
  void add(const IniEntry& entry);
  // The index in entries_[first, end) of `key`, else kNone.
  std::size_t scan(std::size_t first, std::size_t end, std::string_view key) const;
  // The slot of `key` in `section`: the entry's, or an empty one for the caller to fill (the table grows first).
  Slot& slotFor(std::size_t section, std::string_view key);
  void grow();
  // The slot holding `key` among the entries of `section`, else the empty slot where it would go.
  std::size_t probe(std::uint32_t hash, std::string_view key, std::size_t section) const;

  std::vector<IniSection> sections_;
  std::vector<std::size_t> sectionStarts_;  // index in entries_ of each section's first entry
  std::vector<IniEntry> entries_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t tableEntries_ = 0;
};

// Splits `text` into sections, in file order. Entries before the first section header are ignored.
std::optional<EdsError> parseIni(std::string_view text, const IniLimits& limits, IniFile& out);

// Whether `text` equals `lower` (given in lower case) but for ASCII letter case; EDS names and keys are plain ASCII.
bool equalsLower(std::string_view text, std::string_view lower);
std::string_view trimSpace(std::string_view text);

}  // namespace ostrel::canopen
