#include "sim/ShippedData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ostrel::sim {
namespace {

namespace fs = std::filesystem;

// A scratch installation: usr/lib/libostrel.so.0 and usr/share/ostrel/, with lib and bin links to
// usr/lib and usr/bin (as Debian's /lib and /bin), and opt/app/libostrel.so.0 a link to the
// library itself.
class ShippedDataPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "usr/lib");
    fs::create_directories(root_ / "usr/share/ostrel");
    fs::create_directories(root_ / "usr/bin");
    fs::create_directories(root_ / "opt/app");
    std::ofstream(root_ / "usr/lib/libostrel.so.0") << "a library";
    fs::create_directory_symlink("usr/lib", root_ / "lib");
    fs::create_directory_symlink("usr/bin", root_ / "bin");
    fs::create_symlink("../../usr/lib/libostrel.so.0", root_ / "opt/app/libostrel.so.0");
  }
  void TearDown() override { fs::remove_all(root_); }

  const fs::path root_ = fs::temp_directory_path() / ("ostrel-shipped-data-" + std::to_string(getpid()));
};

TEST_F(ShippedDataPlaces, ALibraryLooksFirstInTheDataOfItsRealPrefixWhicheverPathLoadedIt) {
  // The last: by the run path $ORIGIN/../lib of a program in bin.
  for (const char* loadedAs :
       {"usr/lib/libostrel.so.0", "lib/libostrel.so.0", "opt/app/libostrel.so.0", "bin/../lib/libostrel.so.0"}) {
    SCOPED_TRACE(loadedAs);
    const std::vector<fs::path> places = shippedDataPlaces(root_ / loadedAs);
    ASSERT_FALSE(places.empty());
    // As shippedFile() takes it: its ".." undone by name, not by following links.
    EXPECT_EQ(places.front().lexically_normal(), fs::canonical(root_ / "usr/share/ostrel"));
  }
}

TEST_F(ShippedDataPlaces, LastComesTheDataOfThePrefixItWasBuiltForWhereverItIs) {
  for (const fs::path& loadedFrom : {fs::path(), root_ / "usr/lib/libostrel.so.0", root_ / "gone/libostrel.so.0"}) {
    SCOPED_TRACE(loadedFrom);
    const std::vector<fs::path> places = shippedDataPlaces(loadedFrom);
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.back(), fs::path(OSTREL_INSTALLED_SHARE_DIR));
  }
}

}  // namespace
}  // namespace ostrel::sim
