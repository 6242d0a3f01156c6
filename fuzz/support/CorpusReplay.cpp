// A fuzz target's entry point as a GoogleTest suite: every file of its corpus directory
// (OSTREL_FUZZ_CORPUS) becomes a test named after the file, which runs the file once through
// LLVMFuzzerTestOneInput, so the plain and the sanitizer builds replay what the fuzzer found
// without its runtime. A crash-<what> file is a reproducer kept for a fault still open: its test
// is registered disabled, and runs with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// GoogleTest filters treat '-', ':', '.', '*' and '?' specially: names keep letters, digits and '_'.
std::string testNameOf(const fs::path& file) {
  std::string name = file.filename().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
  return file.filename().string().starts_with("crash-") ? "DISABLED_" + name : name;
}

class ReplayFile : public ::testing::Test {
 public:
  explicit ReplayFile(fs::path file) : file_(std::move(file)) {}
  void TestBody() override {
    std::ifstream in(file_, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << file_;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Said before the run: a crash ends the process before GoogleTest can name the file.
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", file_.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }

 private:
  fs::path file_;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path corpus = OSTREL_FUZZ_CORPUS;
  const std::string suite = corpus.filename().string();
  std::vector<fs::path> files;
  if (fs::is_directory(corpus))
    for (const auto& entry : fs::directory_iterator(corpus))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files)
    ::testing::RegisterTest(suite.c_str(), testNameOf(file).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [file]() -> ::testing::Test* { return new ReplayFile(file); });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
