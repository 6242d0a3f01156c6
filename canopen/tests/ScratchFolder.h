#pragma once
// A fixture with a folder of its own for the files a test writes, gone after the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ostrel::test {

struct ScratchFolder : ::testing::Test {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("ostrel-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path write(const std::string& name, std::string_view text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
};

}  // namespace ostrel::test
