#include "sim/ShippedData.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace ostrel::sim {

namespace {

// The file this code was loaded from: the library, or the program it is linked into.
std::filesystem::path ownFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&shippedFile), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/')
    return info.dli_fname;
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::vector<std::filesystem::path> places() {
  // Set by hand, it is the only place: a wrong setting says so instead of being passed over.
  if (const char* dir = std::getenv("OSTREL_SHARE_DIR"); dir != nullptr && *dir != '\0') return {dir};
  std::vector<std::filesystem::path> dirs;
  const std::filesystem::path own = ownFile();
  if (!own.empty()) {
    // A library lives in the library folder, a program in the program folder.
    dirs.push_back(own.parent_path() / OSTREL_SHARE_FROM_LIBDIR);
    dirs.push_back(own.parent_path() / OSTREL_SHARE_FROM_BINDIR);
  }
  // Only code still in its build tree looks in the source tree: an installed copy never looks in
  // a folder of the machine it was built on.
  const std::string buildDir = OSTREL_BUILD_DIR;
  if (own.string().starts_with(buildDir + "/")) dirs.emplace_back(OSTREL_SOURCE_SHARE_DIR);
  return dirs;
}

}  // namespace

std::filesystem::path shippedFile(const std::filesystem::path& relative) {
  std::filesystem::path candidate;
  for (const std::filesystem::path& dir : places()) {
    candidate = (dir / relative).lexically_normal();
    std::error_code error;
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  return candidate;
}

}  // namespace ostrel::sim
