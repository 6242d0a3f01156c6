// The chunked line store against a plain sorted vector, across many chunk splits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/afx/LineStore.h"
#include "platform/afx/ListModel.h"

namespace ostrel::afx::tests {
namespace {

// Nine chunks' worth of lines, so the inserts split chunks many times over.
constexpr int kLines = LineStore::kChunkLines * 9;

// Reads every line by index through operator[], in store order.
std::vector<std::string> contents(const LineStore& store) {
  std::vector<std::string> lines;
  for (int index = 0; index < store.size(); ++index) lines.emplace_back(store[index]);
  return lines;
}

TEST(LineStore, SortedInsertsLandWhereAPlainSortedVectorPutsThem) {
  // The fixed seed makes the sequence the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> key(0, 400);  // many equal lines, some empty
  LineStore store;
  std::vector<std::string> expected;
  for (int inserted = 0; inserted < kLines; ++inserted) {
    const int value = key(random);
    // A value of 0 gives an empty line, so empty lines repeat. Odd values start with "Line " and
    // even values with "line ". The "#" suffix holds the insert count.
    const std::string line =
        value == 0 ? "" : (value % 2 ? "Line " : "line ") + std::to_string(value) + "#" + std::to_string(inserted);
    // upper_bound returns the position after any line that compares equal. So the store must place
    // each new line after its equals, and it must report that same index.
    const auto at = std::upper_bound(expected.begin(), expected.end(), line,
                                     [](const std::string& l, const std::string& r) { return sortsBefore(l, r); });
    const auto index = static_cast<int>(at - expected.begin());
    expected.insert(at, line);
    ASSERT_EQ(store.insertSorted(line, sortsBefore), index) << line;
  }
  EXPECT_EQ(contents(store), expected);
  store.clear();
  EXPECT_EQ(store.size(), 0);
  // After clear, the store accepts inserts again, starting from index 0.
  EXPECT_EQ(store.insertSorted("again", sortsBefore), 0);
}

TEST(LineStore, AppendsKeepArrivalOrderAndTheTextIsHeldCompactly) {
  LineStore store;
  std::vector<std::string> expected;
  for (int line = 0; line < kLines; ++line) {
    expected.push_back("PDO 0x181: " + std::to_string(line));
    // append returns the new line's index, which is the count of lines before it.
    ASSERT_EQ(store.append(expected.back()), line);
  }
  EXPECT_EQ(contents(store), expected);
  std::size_t text = 0;
  for (const std::string& line : expected) text += line.size();
  // Full chunks: the text, its offsets and little reserve.
  EXPECT_LT(store.bytesHeld(), text * 5 / 4 + kLines * sizeof(std::uint32_t));
}

}  // namespace
}  // namespace ostrel::afx::tests
