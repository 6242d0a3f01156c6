// DictStore writes a device's outputs and DictFetch reads them back, one program after the other
// as a person would run them, against ostrel-sim in another process on a virtualcan bus. Real
// time: the library's calls wait for the other process, bounded by its own timeouts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/testing/OpenedProgram.h"
#include "dictfetch/DictFetchDlg.h"
#include "dictstore/DictStoreDlg.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/tests/twoprocess/support/SimOnFreeBus.h"

namespace ostrel::dictstore {
namespace {

using Items = std::vector<std::string>;

constexpr int k125kbps = 3;

class StoreThenFetch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim_.start({"--nodes", "1"})); }

  // Starts the program's master at 125 kbit/s with node 1 added.
  template <typename Program>
  void start(Program& program, int addNodeButton) {
    program.driver.pick(console::kBaudRateSelector, k125kbps);
    program.startWithNode(addNodeButton);
    ASSERT_TRUE(program.driver.messageBoxes().empty()) << program.driver.messageBoxes()[0].text << sim_.output();
  }
  // Ends the program's run: the window closes (master shut down) and, as the process would, its
  // port goes.
  template <typename Program>
  static void end(std::optional<Program>& program) {
    program.reset();
    uart_Close(console::console().port);
  }

  library::test::SimOnFreeBus sim_;
};

TEST_F(StoreThenFetch, TheOutputsWrittenAreReadBack) {
  std::optional<console::testing::OpenedProgram<CDictStoreDlg>> store(std::in_place);
  start(*store, kAddNodeButton);
  store->retype(kIndexEdit, "6200");
  store->retype(kSubIndexEdit, "01");
  store->retype(kDataEdit1, "5A");
  store->driver.click(kSdoSendButton);
  EXPECT_EQ(store->driver.control(kResultList).items(), Items{"6200-01: : Write OK"});
  end(store);

  std::optional<console::testing::OpenedProgram<dictfetch::CDictFetchDlg>> fetch(std::in_place);
  start(*fetch, dictfetch::kAddNodeButton);
  fetch->retype(dictfetch::kIndexEdit, "6200");
  fetch->retype(dictfetch::kSubIndexEdit, "01");
  fetch->driver.click(dictfetch::kReadSdoButton);
  EXPECT_EQ(fetch->driver.control(dictfetch::kResultList).items(), Items{"6200-01: 5A "});
  end(fetch);
}

}  // namespace
}  // namespace ostrel::dictstore
