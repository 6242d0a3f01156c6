// DictStore writes a device's outputs and DictFetch reads them back, one program after the other
// as a person would run them, against ostrel-sim in another process on a virtualcan bus. Real
// time: the library's calls wait for the other process, bounded by its own timeouts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/testing/OpenedProgram.h"
#include "dictfetch/DictFetchDlg.h"
#include "dictstore/DictStoreDlg.h"
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"

namespace ostrel::dictstore {
namespace {

using Items = std::vector<std::string>;

constexpr int k125kbps = 3;
constexpr int kNode = 1;

class StoreThenFetch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim_.start({"--nodes", std::to_string(kNode)})); }

  library::test::SimOnFreeBus sim_;
};

TEST_F(StoreThenFetch, TheOutputsWrittenAreReadBack) {
  std::optional<console::testing::OpenedProgram<CDictStoreDlg>> store(std::in_place);
  ASSERT_TRUE(store->startOnBus(k125kbps, kNode, kAddNodeButton)) << sim_.output();
  store->retype(kIndexEdit, "6200");
  store->retype(kSubIndexEdit, "01");
  store->retype(kDataEdit1, "5A");
  store->driver.click(kSdoSendButton);
  EXPECT_EQ(store->driver.control(kResultList).items(), Items{"6200-01: : Write OK"});
  console::testing::endRun(store);

  std::optional<console::testing::OpenedProgram<dictfetch::CDictFetchDlg>> fetch(std::in_place);
  ASSERT_TRUE(fetch->startOnBus(k125kbps, kNode, dictfetch::kAddNodeButton)) << sim_.output();
  fetch->retype(dictfetch::kIndexEdit, "6200");
  fetch->retype(dictfetch::kSubIndexEdit, "01");
  fetch->driver.click(dictfetch::kReadSdoButton);
  EXPECT_EQ(fetch->driver.control(dictfetch::kResultList).items(), Items{"6200-01: 5A "});
  console::testing::endRun(fetch);
}

}  // namespace
}  // namespace ostrel::dictstore
