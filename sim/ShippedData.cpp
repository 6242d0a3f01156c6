#include "sim/ShippedData.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace ostrel::sim {

namespace {

// The file this code was loaded from, the library or the program it is linked into, as named.
std::filesystem::path loadedFrom() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&shippedFile), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/')
    return info.dli_fname;
  return "/proc/self/exe";
}

bool isWithin(const std::filesystem::path& file, const std::filesystem::path& dir) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(dir, error);
  return !error && file.string().starts_with(real.string() + "/");
}

}  // namespace

std::vector<std::filesystem::path> shippedDataPlaces(const std::filesystem::path& loadedFrom) {
  std::vector<std::filesystem::path> dirs;
  std::error_code error;
  const std::filesystem::path own = loadedFrom.empty() ? loadedFrom : std::filesystem::canonical(loadedFrom, error);
  if (!own.empty() && !error) {
    // A library lives in the library folder, a program in the program folder.
    dirs.push_back(own.parent_path() / OSTREL_SHARE_FROM_LIBDIR);
    dirs.push_back(own.parent_path() / OSTREL_SHARE_FROM_BINDIR);
    // Only code still in its build tree looks in the source tree: an installed copy never looks in
    // a folder of the machine it was built on.
    if (isWithin(own, OSTREL_BUILD_DIR)) dirs.emplace_back(OSTREL_SOURCE_SHARE_DIR);
  }
  // A copy elsewhere, or code whose file cannot be told, still finds an installation's data.
  dirs.emplace_back(OSTREL_INSTALLED_SHARE_DIR);
  return dirs;
}

std::filesystem::path shippedFile(const std::filesystem::path& relative) {
  // Set by hand, it is the only place: a wrong setting says so instead of being passed over.
  if (const char* dir = std::getenv("OSTREL_SHARE_DIR"); dir != nullptr && *dir != '\0')
    return (std::filesystem::path(dir) / relative).lexically_normal();
  const std::vector<std::filesystem::path> places = shippedDataPlaces(loadedFrom());
  for (const std::filesystem::path& dir : places) {
    const std::filesystem::path candidate = (dir / relative).lexically_normal();
    std::error_code error;
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  return (places.front() / relative).lexically_normal();
}

}  // namespace ostrel::sim
