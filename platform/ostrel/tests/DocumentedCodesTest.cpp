// The result-code tables of the manual page ostrel(3) and of docs/library.md against Ostrel.h: a
// program's writer or an operator looks a number up in one and compares with the name from the
// header, so all must give every code the same name and number.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "platform/ostrel/ResultCode.h"

namespace ostrel::library {
namespace {

using Codes = std::map<int, std::string>;  // number -> name

// The lines of the file that match pattern, as (number, name) from its groups.
Codes collect(const std::string& path, const std::regex& pattern, std::size_t numberGroup, std::size_t nameGroup) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  Codes codes;
  std::smatch match;
  for (std::string line; std::getline(file, line);) {
    if (!std::regex_search(line, match, pattern)) continue;
    const int number = std::stoi(match[numberGroup]);
    EXPECT_FALSE(codes.contains(number)) << path << ": " << number << " twice";
    codes[number] = match[nameGroup];
  }
  return codes;
}

TEST(DocumentedCodes, EachTableGivesEveryCodeTheHeadersNameAndNumber) {
  // "#define OSTREL_SDO_ABORTED 25": plain numbers; the buffer maxima carry a u and are left out.
  const Codes header =
      collect(OSTREL_SOURCE_DIR "/include/ostrel/Ostrel.h", std::regex(R"(^#define (OSTREL_\w+) +(\d+)(\s|$))"), 2, 1);
  for (int code = 0; code <= toCode(ResultCode::OutOfResources); ++code) EXPECT_TRUE(header.contains(code)) << code;
  const struct {
    const char* path;
    const char* row;  // a row of the file's code table: its groups are the number, then the name
  } tables[] = {
      {"/docs/man/ostrel.3", R"(^(\d+)\|(OSTREL_\w+)\|)"},        // tbl: "25|OSTREL_SDO_ABORTED|T{"
      {"/docs/library.md", R"(^\| (\d+) \| `(OSTREL_\w+)` \|)"},  // "| 25 | `OSTREL_SDO_ABORTED` | ..."
  };
  for (const auto& table : tables)
    EXPECT_EQ(collect(std::string(OSTREL_SOURCE_DIR) + table.path, std::regex(table.row), 1, 2), header) << table.path;
}

}  // namespace
}  // namespace ostrel::library
