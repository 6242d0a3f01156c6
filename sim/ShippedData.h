#pragma once
// Where the data we ship (the simulated devices' EDS files) are found, so that an installation
// moved to any prefix, with the source tree gone, still finds its own.

#include <filesystem>

namespace ostrel::sim {

// $OSTREL_SHARE_DIR/`relative` when the variable is set (e.g. "eds/ostrel_io401.eds"); else the
// first of these that holds `relative`:
//   the installed data folder beside the library or program this code runs in (found from its
//   own file, at the install layout's relative path);
//   the source tree's share/ folder, for code still in its build tree (never for an installed copy).
// When none holds it, the last place looked at, for the error message to name.
std::filesystem::path shippedFile(const std::filesystem::path& relative);

}  // namespace ostrel::sim
