#pragma once
// Where the data we ship (the simulated devices' EDS files) are found, so that an installation
// moved to any prefix, with the source tree gone, still finds its own.

#include <filesystem>
#include <vector>

namespace ostrel::sim {

// $OSTREL_SHARE_DIR/`relative` when the variable is set (e.g. "eds/ostrel_io401.eds"); else the
// first of shippedDataPlaces() for the file this code was loaded from that holds `relative`.
// When none holds it, the first of those places, where an installation keeps it, for the error
// message to name.
std::filesystem::path shippedFile(const std::filesystem::path& relative);

// Where the data are looked for, in order, by code loaded from `loadedFrom` (empty: unknown):
//   the installed data folder beside the library or program, at the install layout's relative
//   path from its real location (symbolic links and ".." resolved first: the loader names a
//   library by the path it found it through, /lib/libostrel.so.0 on Debian, where /lib is a link);
//   the source tree's share/ folder, for code still in its build tree (never for an installed copy);
//   the data folder of the prefix the code was built to be installed in.
std::vector<std::filesystem::path> shippedDataPlaces(const std::filesystem::path& loadedFrom);

}  // namespace ostrel::sim
