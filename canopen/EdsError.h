#pragma once
// Why an EDS/DCF file was refused, and on which line.

#include <cstddef>
#include <string>

namespace ostrel::canopen {

enum class EdsErrorKind {
  FileUnreadable,  // missing, not a regular file, or a read error: nothing was parsed
  TooLarge,        // the file, a line, or the number of sections or sub-objects exceeds the reader's bounds
  Syntax,          // a line that is neither a section header, a comment nor key=value
  BadValue,        // a number that does not parse, or a value that does not fit its data type
  BadEntry,        // an unknown ObjectType/DataType/AccessType, a missing required key, a sub-index above 254
  MissingSection,  // what every EDS has ([DeviceInfo], [MandatoryObjects], objects 0x1000, 0x1001, 0x1018 with its
                   // vendor ID), an object listed without its section, an object section whose list is missing,
                   // or fewer sub-object sections than SubNumber says
  Duplicate,       // a section or key that is read, given twice
};

struct EdsError {
  EdsErrorKind kind = EdsErrorKind::Syntax;
  std::size_t line = 0;  // 1-based; 0 when the error concerns the file as a whole
  std::string message;   // starts with "line N: " when line is not 0
};

inline EdsError edsFileError(EdsErrorKind kind, const std::string& what) { return {kind, 0, what}; }

inline EdsError edsLineError(EdsErrorKind kind, std::size_t line, const std::string& what) {
  return {kind, line, "line " + std::to_string(line) + ": " + what};
}

}  // namespace ostrel::canopen
