// libostrel.so.0 and its data installed in a scratch prefix, and a C program of someone else's
// (tests/consumer/consumer.c) that loads the library by a path through a link, as the loader of a
// merged-/usr system does (/lib is a link to /usr/lib on Debian): it starts slot 0 on the simulated
// network all the same, which needs the data.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string said;  // standard output and error
};

Ran run(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.said.append(buffer, n);
  const int status = pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

// usr/lib/libostrel.so.0 and usr/share/ostrel/eds/, as installed; lib a link to usr/lib; opt/app
// a folder with a link to the library in it.
class LinkedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "usr/lib");
    fs::create_directories(root_ / "usr/share/ostrel");
    fs::create_directories(root_ / "opt/app");
    fs::copy_file(OSTREL_LIBRARY_FILE, root_ / "usr/lib/libostrel.so.0");
    fs::copy(OSTREL_SOURCE_EDS_DIR, root_ / "usr/share/ostrel/eds");
    fs::create_directory_symlink("usr/lib", root_ / "lib");
    fs::create_symlink("../../usr/lib/libostrel.so.0", root_ / "opt/app/libostrel.so.0");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The consumer with the library found in `libraryFolder` only, slot 0 on the simulated network
  // and no data folder given.
  Ran runConsumer(const std::string& libraryFolder) {
    return run("env -u OSTREL_SHARE_DIR -u OSTREL_TRACE OSTREL_SLOT0=sim LD_LIBRARY_PATH='" +
               (root_ / libraryFolder).string() + "' '" + OSTREL_C_CONSUMER + "'");
  }

  const fs::path root_ = fs::temp_directory_path() / ("ostrel-linked-folder-" + std::to_string(getpid()));
};

TEST_F(LinkedFolder, AProgramLoadingTheLibraryThroughALinkStartsTheSimulatedNetwork) {
  for (const char* libraryFolder : {"usr/lib", "lib", "opt/app"}) {
    SCOPED_TRACE(libraryFolder);
    const Ran ran = runConsumer(libraryFolder);
    EXPECT_EQ(ran.status, 0) << ran.said;
    EXPECT_NE(ran.said.find("node 3 device type: 91 01 0F 00"), std::string::npos) << ran.said;
  }
}

}  // namespace
