#pragma once
// What a file dialog asks, as CFileDialog hands it to the window system.

#include <string>
#include <string_view>
#include <vector>

#include "platform/afx/WinTypes.h"

// File dialog options.
inline constexpr DWORD OFN_HIDEREADONLY = 0x1;     // no read-only check box
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;  // a save dialog asks before replacing a file

namespace ostrel::afx {

struct FileFilter {
  std::string description;            // "EDS File (*.eds)"
  std::vector<std::string> patterns;  // {"*.eds"}
  bool operator==(const FileFilter&) const = default;
};

// A filter string such as "EDS File (*.eds)|*.eds": descriptions and pattern lists alternate
// between '|', patterns within a list are separated by ';', and an empty description (as in a
// closing "||") ends the filters.
std::vector<FileFilter> parseFileFilter(std::string_view filter);

struct FileDialogRequest {
  bool open;  // an open dialog, else a save dialog
  std::string defaultExtension;
  std::string fileName;
  DWORD flags;
  std::vector<FileFilter> filters;
};

}  // namespace ostrel::afx
