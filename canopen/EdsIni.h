#pragma once
// The INI layer of EDS/DCF files: [sections] of key=value lines, ';' comment lines, CRLF or LF line ends and an
// optional UTF-8 byte order mark. Names and keys match case-insensitively and ignore the spacing around them.
// All views point into the parsed text, which must outlive the sections.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  std::vector<IniEntry> entries;  // in file order; a repeated key keeps only its first entry

  // Adds an entry; a repeated key only records its line in the first entry.
  void add(const IniEntry& entry);
  // The entry for a key given in lower case, or nullptr.
  const IniEntry* find(std::string_view lowerKey) const;

 private:
  std::unordered_map<std::string, std::size_t> byKey_;
};

struct IniLimits {
  std::size_t maxLineLength = 0;
  std::size_t maxSections = 0;
};

// Splits `text` into sections, in file order. Entries before the first section header are ignored.
std::optional<EdsError> parseIni(std::string_view text, const IniLimits& limits, std::vector<IniSection>& out);

// ASCII lower case; EDS names and keys are plain ASCII.
std::string lowerAscii(std::string_view text);
std::string_view trimSpace(std::string_view text);

}  // namespace ostrel::canopen
