// The programs' --slot N=BINDING options.
#include <gtest/gtest.h>

#include "console/SlotOptions.h"

namespace ostrel::console {
namespace {

// The binding may follow --slot as the next argument or after "--slot=", and the results keep the
// order given. Everything after "N=" is the binding, colons and slashes included, so a URL arrives
// whole. No arguments at all gives no bindings and no error.
TEST(SlotOptionsTest, EachSlotOptionBindsOneSlotAndAnythingElseIsRefusedByName) {
  const SlotOptions good =
      parseSlotOptions({"--slot", "0=socketcan:can0", "--slot=7=virtualcan:tcp://127.0.0.1:40001/can1"});
  EXPECT_EQ(good.error, "");
  ASSERT_EQ(good.bindings.size(), 2u);
  EXPECT_EQ(good.bindings[0].slot, 0);
  EXPECT_EQ(good.bindings[0].binding, "socketcan:can0");
  EXPECT_EQ(good.bindings[1].slot, 7);
  EXPECT_EQ(good.bindings[1].binding, "virtualcan:tcp://127.0.0.1:40001/can1");
  EXPECT_TRUE(parseSlotOptions({}).bindings.empty());

  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // Each message quotes the argument as typed. Slots 8 and 10 lie past 0 to 7, and a value with no
  // "=" gets the same message. In the default mode any argument other than --slot is refused by
  // name.
  const Case cases[] = {
      {{"--slot"}, "--slot: no N=BINDING after it"},
      {{"--slot", "8=sim"}, "--slot 8=sim: not N=BINDING with N 0 to 7"},
      {{"--slot", "10=sim"}, "--slot 10=sim: not N=BINDING with N 0 to 7"},
      {{"--slot", "sim"}, "--slot sim: not N=BINDING with N 0 to 7"},
      {{"--slot", "1="}, "--slot 1=: no binding"},
      {{"--slot=0=sim", "--verbose"}, "unknown argument --verbose"},
  };
  // Streaming the last argument names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(parseSlotOptions(c.arguments).error, c.error) << c.arguments.back();
}

// Before Qt takes its own options out, they stand among ours: passed over, but a wrong --slot is not.
TEST(SlotOptionsTest, BeforeQtOtherArgumentsArePassedOverAndAWrongSlotOptionIsStillRefused) {
  // In OtherArguments::Passed mode, Qt's options and their values, such as "offscreen", are
  // skipped without error, and the --slot among them is still read.
  const SlotOptions passed =
      parseSlotOptions({"-platform", "offscreen", "--slot", "1=sim", "-reverse"}, OtherArguments::Passed);
  EXPECT_EQ(passed.error, "");
  ASSERT_EQ(passed.bindings.size(), 1u);
  EXPECT_EQ(passed.bindings[0].slot, 1);
  EXPECT_EQ(parseSlotOptions({"-style", "fusion", "--slot", "1="}, OtherArguments::Passed).error,
            "--slot 1=: no binding");
  // A bare trailing --slot is refused in this mode too.
  EXPECT_EQ(parseSlotOptions({"-reverse", "--slot"}, OtherArguments::Passed).error, "--slot: no N=BINDING after it");
}

}  // namespace
}  // namespace ostrel::console
