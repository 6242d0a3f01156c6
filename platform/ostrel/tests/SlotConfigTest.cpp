// Where a slot's binding comes from: the command line, the environment, the user's and the
// system's slots.conf, else "sim"; a malformed source leaves the slot unbound with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ostrel/SlotConfig.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library {
namespace {

TEST(SlotConfigTest, AFileBindsSlotsAndNamesTheLineOfEachFault) {
  const SlotFile file = parseSlotFile(
      "# the bench\n[slots]\n  0 = socketcan:can0  \n; spare\n\n1=virtualcan:tcp://127.0.0.1:40001/can0\n"
      "2 = sim\n2 = sim:untimed\n3 =\n9 = sim\n",
      "slots.conf");
  ASSERT_TRUE(file.bindings[0]);
  EXPECT_EQ(file.bindings[0]->binding, "socketcan:can0");
  EXPECT_EQ(file.bindings[0]->source, "slots.conf:3");
  EXPECT_EQ(file.bindings[1]->binding, "virtualcan:tcp://127.0.0.1:40001/can0");
  EXPECT_FALSE(file.bindings[2]->bound());
  EXPECT_EQ(file.bindings[2]->error, "slots.conf:8: slot 2 is bound twice");
  EXPECT_EQ(file.bindings[3]->error, "slots.conf:9: slot 3 has no binding");
  EXPECT_FALSE(file.bindings[4]);
  EXPECT_EQ(file.fileError, "slots.conf:10: '9' is not a slot (0 to 7)");

  struct Case {
    const char* text;
    const char* fileError;
  };
  for (const Case c :
       {Case{"0 = sim\n[devices]\n", "f:2: unknown section [devices] (only [slots])"},
        Case{"socketcan:can0\n", "f:1: not 'slot = binding'"}, Case{"00 = sim\n", "f:1: '00' is not a slot (0 to 7)"},
        Case{"-1 = sim\n", "f:1: '-1' is not a slot (0 to 7)"}}) {
    EXPECT_EQ(parseSlotFile(c.text, "f").fileError, c.fileError) << c.text;
  }
}

// What follows a binding after a space or tab is a comment; a '#' or ';' inside a word is not, for
// a URL or a path may hold one. A byte-order mark may open the file, and only the file.
TEST(SlotConfigTest, ACommentAfterABindingAndAByteOrderMarkAreNoPartOfIt) {
  struct Case {
    const char* text;
    const char* slot0;  // its binding, or why it has none
    const char* fileError;
  };
  const Case cases[] = {
      {"0 = sim # bench\n", "sim", ""},
      {"0 = sim\t; spare\n", "sim", ""},
      {"0 = socketcan:can0  # can0, # not can1\n", "socketcan:can0", ""},
      {"0 = virtualcan:tcp://127.0.0.1:40001/can0#spare\n", "virtualcan:tcp://127.0.0.1:40001/can0#spare", ""},
      {"0 = replay:/data/run#3;b.log\n", "replay:/data/run#3;b.log", ""},
      {"0 = # to come\n", "f:1: slot 0 has no binding", ""},
      {"[slots] ; the bench\n0=sim#1\n", "sim#1", ""},
      {"\xEF\xBB\xBF"
       "0 = sim\n",
       "sim", ""},
      {"\xEF\xBB\xBF[slots]\r\n0 = sim\r\n", "sim", ""},
      {"\xEF\xBB\xBF# the bench\n0 = sim\n", "sim", ""},
      {"0 = sim\n\xEF\xBB\xBF"
       "1 = sim\n",
       "sim", "f:2: '\\xEF\\xBB\\xBF1' is not a slot (0 to 7)"},
  };
  for (const Case& c : cases) {
    const SlotFile file = parseSlotFile(c.text, "f");
    if (!file.bindings[0]) {
      ADD_FAILURE() << "slot 0 not in " << c.text;
      continue;
    }
    EXPECT_EQ(file.bindings[0]->bound() ? file.bindings[0]->binding : file.bindings[0]->error, c.slot0) << c.text;
    EXPECT_EQ(file.fileError, c.fileError) << c.text;
  }
}

// A --slot value: the same slot numbers as the files; the binding may be left to the other sources.
TEST(SlotConfigTest, ASlotArgumentNamesTheSlotAndMaybeItsBinding) {
  struct Case {
    const char* value;
    std::optional<std::uint8_t> slot;
    std::optional<std::string> binding;
    const char* error;
  };
  const Case cases[] = {
      {"0=socketcan:can0", 0, "socketcan:can0", ""},
      {"7=virtualcan:tcp://127.0.0.1:40001/can0", 7, "virtualcan:tcp://127.0.0.1:40001/can0", ""},
      {"3", 3, std::nullopt, ""},
      {"2=", 2, "", ""},  // an empty binding, refused when it is chosen
      {"8=sim", std::nullopt, "sim", "'8' is not a slot (0 to 7)"},
      {"01=sim", std::nullopt, "sim", "'01' is not a slot (0 to 7)"},
      {"=sim", std::nullopt, "sim", "'' is not a slot (0 to 7)"},
      {"sim", std::nullopt, std::nullopt, "'sim' is not a slot (0 to 7)"},
  };
  for (const Case& c : cases) {
    const SlotArgument argument = parseSlotArgument(c.value);
    EXPECT_EQ(argument.slot, c.slot) << c.value;
    EXPECT_EQ(argument.binding, c.binding) << c.value;
    EXPECT_EQ(argument.error, c.error) << c.value;
  }
}

class SlotChoiceTest : public ::testing::Test {
 protected:
  SlotChoiceTest() {
    std::filesystem::create_directories(dir_);
    unsetenv("OSTREL_SLOT5");
  }
  ~SlotChoiceTest() override {
    unsetenv("OSTREL_SLOT5");
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  const std::filesystem::path dir_ = test::testFilePath(".slots");
  const SlotFiles files_{.user = dir_ / "user.conf", .system = dir_ / "system.conf"};
};

TEST_F(SlotChoiceTest, TheFirstSourceThatSpeaksOfTheSlotWins) {
  EXPECT_EQ(chooseSlotBinding(5, std::nullopt, files_).binding, "sim");
  write(files_.system, "5 = socketcan:can1\n");
  EXPECT_EQ(chooseSlotBinding(5, std::nullopt, files_).source, files_.system + ":1");
  write(files_.user, "4 = sim\n5 = socketcan:can0\n");
  EXPECT_EQ(chooseSlotBinding(5, std::nullopt, files_).binding, "socketcan:can0");
  setenv("OSTREL_SLOT5", "sim:untimed", 1);
  EXPECT_EQ(chooseSlotBinding(5, std::nullopt, files_).binding, "sim:untimed");
  const SlotChoice fromCommandLine = chooseSlotBinding(5, "virtualcan:can1", files_);
  EXPECT_EQ(fromCommandLine.binding, "virtualcan:can1");
  EXPECT_EQ(fromCommandLine.source, "--slot");
  EXPECT_FALSE(chooseSlotBinding(5, "", files_).bound());
}

// A fault in the user's file does not fall through to the system's file or to "sim".
TEST_F(SlotChoiceTest, ABrokenSourceLeavesTheSlotUnboundWithTheReason) {
  write(files_.system, "5 = sim\n");
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string error;
  };
  const Case cases[] = {
      {"a malformed line naming no slot", [&] { write(files_.user, "4 = sim\nfive = sim\n"); },
       files_.user + ":2: 'five' is not a slot (0 to 7)"},
      {"the slot bound twice", [&] { write(files_.user, "5 = sim\n5 = sim\n"); },
       files_.user + ":2: slot 5 is bound twice"},
      {"a directory", [&] { std::filesystem::create_directory(files_.user); }, files_.user + ": not a regular file"},
      {"a FIFO with no writer", [&] { ASSERT_EQ(mkfifo(files_.user.c_str(), 0600), 0); },
       files_.user + ": not a regular file"},
      {"a symbolic link to nothing", [&] { std::filesystem::create_symlink(dir_ / "gone.conf", files_.user); },
       files_.user + ": a symbolic link to '" + (dir_ / "gone.conf").string() + "', which does not exist"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(files_.user);
    c.make();
    const SlotChoice choice = chooseSlotBinding(5, std::nullopt, files_);
    EXPECT_FALSE(choice.bound()) << c.what;
    EXPECT_EQ(choice.error, c.error) << c.what;
  }
  // A slot the broken file binds well is still bound.
  std::filesystem::remove_all(files_.user);
  write(files_.user, "5 = socketcan:can0\n7 seven\n");
  EXPECT_EQ(chooseSlotBinding(5, std::nullopt, files_).binding, "socketcan:can0");
}

}  // namespace
}  // namespace ostrel::library
