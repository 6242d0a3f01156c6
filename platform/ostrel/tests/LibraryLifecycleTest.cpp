// Starting and stopping slots, the ports and bindings they start on, and the export table.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "log/testing/CapturedMessages.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/Testing.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }

using Lifecycle = VirtualSlot;

// Two rounds show that a slot starts again after its shutdown, and that neither the AlreadyStarted
// refusal nor the NotStarted refusal keeps the next round from starting.
TEST_F(Lifecycle, ASlotStartsOnceAndShutsDownOnce) {
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(start(), kOk);
    EXPECT_EQ(start(), code(ResultCode::AlreadyStarted));
    EXPECT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
    EXPECT_EQ(Ostrel_MasterShutdown(kSlot), code(ResultCode::NotStarted));
  }
}

// Slot 5 was never started, so its shutdown fails; kSlot still answers a PDO read with
// NothingReceived rather than NotStarted, so it kept running.
TEST_F(Lifecycle, ShuttingDownAStoppedSlotLeavesTheOthersRunning) {
  ASSERT_EQ(start(), kOk);
  EXPECT_EQ(Ostrel_MasterShutdown(5), code(ResultCode::NotStarted));
  std::uint8_t ready = 0, length = 0, data[8];
  EXPECT_EQ(Ostrel_PdoRead(kSlot, 0x183, &ready, &length, data, kMode), code(ResultCode::NothingReceived));
}

// A port handle closed before the start is refused with InvalidPort; a freshly opened port stored
// in port_ lets the same slot start.
TEST_F(Lifecycle, APortClosedSinceIsRefused) {
  ASSERT_EQ(uart_Close(port_), 0);
  EXPECT_EQ(start(), code(ResultCode::InvalidPort));
  port_ = uart_Open("");
  EXPECT_EQ(start(), kOk);
}

TEST_F(Lifecycle, ASlotWithoutABusDoesNotStart) {
  // These bindings name real plugins and sockets rather than the simulated bus, so the test runs
  // on real time.
  testing::useVirtualTime(false);
  // The cases are a malformed binding, a plugin name that does not exist, a tcp address without a
  // host, and a port above 65535, the largest TCP port.
  for (const char* binding :
       {"nonsense", "nosuchplugin:can0", "virtualcan:tcp://", "virtualcan:tcp://127.0.0.1:99999/can0"}) {
    ::setenv("OSTREL_SLOT1", binding, 1);
    // Streaming the binding names which case failed.
    EXPECT_EQ(Ostrel_MasterInit(1, port_, 0, kFastest, kMode), code(ResultCode::BusUnavailable)) << binding;
  }
  ::unsetenv("OSTREL_SLOT1");
}

// The program's --slot over OSTREL_SLOT<n> over the user's slots.conf; a malformed source leaves
// the slot without a bus rather than on "sim".
TEST_F(Lifecycle, TheSlotsBindingComesFromTheFirstSourceThatGivesOne) {
  testing::useVirtualTime(false);
  const std::filesystem::path config = testFilePath(".config");
  std::filesystem::create_directories(config / "ostrel");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Shuts down only after a successful init, so every source below starts the slot from the
  // stopped state; the init result is returned.
  const auto startAndStop = [&] {
    const std::uint16_t r = Ostrel_MasterInit(1, port_, 0, kFastest, kMode);
    if (r == kOk) Ostrel_MasterShutdown(1);
    return r;
  };
  // What the console shows a user of the slot's binding, before it starts.
  const auto bindingText = [] {
    char text[256];
    // Asserted inside the lambda, so every query also checks that the text fits the 256 bytes.
    EXPECT_EQ(Ostrel_SlotBindingText(1, text, sizeof text), kOk);
    return std::string(text);
  };
  // The user's file lives under XDG_CONFIG_HOME/ostrel, and the binding text names it as
  // path:line.
  const std::string file = (config / "ostrel" / "slots.conf").string();
  std::ofstream(file) << "1 = nosuchplugin:can0\n";
  EXPECT_EQ(bindingText(), "nosuchplugin:can0 (" + file + ":1)");
  EXPECT_EQ(startAndStop(), code(ResultCode::BusUnavailable));
  ::setenv("OSTREL_SLOT1", "sim:untimed", 1);
  // OSTREL_SLOT1 takes precedence over the file.
  EXPECT_EQ(bindingText(), "sim:untimed (OSTREL_SLOT1)");
  EXPECT_EQ(startAndStop(), kOk);
  // A --slot binding takes precedence over the environment even when it is malformed: the slot
  // gets no bus rather than falling back to the environment's binding.
  ASSERT_EQ(Ostrel_SlotBind(1, "nonsense"), kOk);
  EXPECT_EQ(bindingText(), "nonsense (--slot)");
  EXPECT_EQ(startAndStop(), code(ResultCode::BusUnavailable));
  // Binding nullptr clears the --slot binding, so the sources below are read again.
  ASSERT_EQ(Ostrel_SlotBind(1, nullptr), kOk);
  ::unsetenv("OSTREL_SLOT1");
  std::ofstream(file) << "1 = sim\n1 = sim:untimed\n";
  EXPECT_EQ(bindingText(), "no bus: " + file + ":2: slot 1 is bound twice");
  EXPECT_EQ(startAndStop(), code(ResultCode::BusUnavailable));
  // A [slots] section header is accepted before the bindings.
  std::ofstream(file) << "[slots]\n1 = sim\n";
  EXPECT_EQ(startAndStop(), kOk);
  // A file that binds only slot 0 leaves slot 1 on the default sim.
  std::ofstream(file) << "0 = sim:untimed\n";
  EXPECT_EQ(bindingText(), "sim (default)");
  // A link to a file that is gone is said, as the warning and the slot's last error, not taken for no file.
  std::filesystem::remove(file);
  std::filesystem::create_symlink(config / "gone.conf", file);
  const std::string dangling =
      file + ": a symbolic link to '" + (config / "gone.conf").string() + "', which does not exist";
  EXPECT_EQ(bindingText(), "no bus: " + dangling);
  {
    // Messages are captured only while this object lives, so the block bounds the capture to this
    // single start; only ostrel. categories are compared.
    const ostrel::test::CapturedMessages messages;
    EXPECT_EQ(startAndStop(), code(ResultCode::BusUnavailable));
    std::vector<std::string> said;
    for (const ostrel::test::Message& m : messages.from("ostrel.")) said.push_back(m.text);
    EXPECT_EQ(said, std::vector<std::string>{"slot 1 has no bus: " + dangling});
  }
  char lastError[256];
  ASSERT_EQ(Ostrel_LastErrorText(1, lastError, sizeof lastError), kOk);
  // The last error is the code's number followed by its reason, 19 being BusUnavailable.
  EXPECT_EQ(std::string(lastError), "19: slot 1 has no bus: " + dangling);
  // Slot 8 is refused with InvalidSlot.
  EXPECT_EQ(Ostrel_SlotBind(8, "sim"), code(ResultCode::InvalidSlot));
  ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(config);
}

// Every failure keeps its reason for the slot: the one found on the way, else the code's meaning.
TEST_F(Lifecycle, ASlotsLastErrorSaysWhyItsLastCallFailed) {
  testing::useVirtualTime(false);
  const auto lastError = [](std::uint32_t size = 256) {
    char text[256];
    // Filling the buffer with 'x' first means an unterminated or overlong write would show up in
    // the returned string.
    std::fill(std::begin(text), std::end(text), 'x');
    EXPECT_EQ(Ostrel_LastErrorText(2, text, size), kOk);
    return std::string(text);
  };
  EXPECT_EQ(Ostrel_MasterShutdown(2), code(ResultCode::NotStarted));
  EXPECT_EQ(lastError(), "8: the slot's master is not running");
  ASSERT_EQ(Ostrel_SlotBind(2, "nosuchplugin:can0"), kOk);
  EXPECT_EQ(Ostrel_MasterInit(2, port_, 0, kFastest, kMode), code(ResultCode::BusUnavailable));
  EXPECT_TRUE(lastError().starts_with("19: slot 2 has no bus (bound by --slot): nosuchplugin:can0: no Qt CAN plugin"))
      << lastError();
  // A 5-byte buffer keeps the four characters "19: " plus the terminator.
  EXPECT_EQ(lastError(5), "19: ");
  ASSERT_EQ(Ostrel_SlotBind(2, nullptr), kOk);
  // A successful init leaves the previous failure's text in place.
  ASSERT_EQ(Ostrel_MasterInit(2, port_, 0, kFastest, kMode), kOk);  // success keeps the last error
  EXPECT_TRUE(lastError().starts_with("19: "));
  ASSERT_EQ(Ostrel_MasterShutdown(2), kOk);

  char byte = 'x';
  EXPECT_EQ(Ostrel_LastErrorText(8, &byte, 1), code(ResultCode::InvalidSlot));
  EXPECT_EQ(Ostrel_SlotBindingText(8, &byte, 1), code(ResultCode::InvalidSlot));
  // A null buffer or a zero size is refused before anything is written, which is why byte still
  // holds 'x' below.
  EXPECT_EQ(Ostrel_SlotBindingText(2, nullptr, 1), code(ResultCode::InvalidArgument));
  EXPECT_EQ(Ostrel_LastErrorText(2, nullptr, 1), code(ResultCode::InvalidArgument));
  EXPECT_EQ(Ostrel_LastErrorText(2, &byte, 0), code(ResultCode::InvalidArgument));
  EXPECT_EQ(byte, 'x');
}

using Function = void (*)(void);
template <class F>
Function erased(F* f) {
  // Each operation has its own signature; casting to one pointer type lets them share a map and
  // compare with the table's function field.
  return reinterpret_cast<Function>(f);
}

TEST(Exports, EveryOperationIsFoundUnderItsOrdinal) {
  // As include/ostrel/Ostrel.h gives them.
  const std::map<std::uint16_t, Function> ordinals{
      {2, erased(Ostrel_SlowRateTune)},
      {3, erased(Ostrel_MasterInit)},
      {4, erased(Ostrel_MasterShutdown)},
      {6, erased(Ostrel_ListenModeSet)},
      {9, erased(Ostrel_NodeAddWithEds)},
      {10, erased(Ostrel_NodeAdd)},
      {11, erased(Ostrel_NodeRemove)},
      {15, erased(Ostrel_NodeStateGet)},
      {18, erased(Ostrel_SdoRead)},
      {20, erased(Ostrel_SdoWrite)},
      {21, erased(Ostrel_SdoAbortSend)},
      {22, erased(Ostrel_PdoWrite)},
      {23, erased(Ostrel_PdoRemote)},
      {25, erased(Ostrel_PdoRead)},
      {27, erased(Ostrel_RxPdoIdsGet)},
      {28, erased(Ostrel_TxPdoIdsGet)},
      {34, erased(Ostrel_PdoInstall)},
      {39, erased(Ostrel_SyncIdChange)},
      {41, erased(Ostrel_SyncIdGet)},
      {42, erased(Ostrel_SyncSend)},
      {43, erased(Ostrel_SyncListGet)},
      {45, erased(Ostrel_EmcyIdSet)},
      {46, erased(Ostrel_EmcyIdGet)},
      {47, erased(Ostrel_EmcyRead)},
      {57, erased(Ostrel_SdoReadIsrInstall)},
      {59, erased(Ostrel_SdoWriteIsrInstall)},
      {61, erased(Ostrel_OutputPdoIsrInstall)},
      {63, erased(Ostrel_RemotePdoIsrInstall)},
      {65, erased(Ostrel_SdoReadRequestGet)},
      {66, erased(Ostrel_SdoWriteRequestGet)},
      {67, erased(Ostrel_SdoReply)},
      {68, erased(Ostrel_RemotePdoGet)},
      {69, erased(Ostrel_OutputPdoGet)},
  };
  // The table holds exactly the listed operations: every entry's ordinal is known and points to
  // the same function.
  ASSERT_EQ(Ostrel_ExportCount, ordinals.size());
  for (std::uint16_t i = 0; i < Ostrel_ExportCount; ++i) {
    const OstrelExport& e = Ostrel_Exports[i];
    ASSERT_TRUE(ordinals.contains(e.ordinal)) << e.name;
    EXPECT_EQ(e.function, ordinals.at(e.ordinal)) << e.name;
  }
  // Every ordinal from 0 to 79 is looked up, so each gap in the listing, and every number above
  // 69, must give nullptr.
  for (std::uint16_t ordinal = 0; ordinal < 80; ++ordinal) {
    const auto it = ordinals.find(ordinal);
    EXPECT_EQ(Ostrel_ByOrdinal(ordinal), it == ordinals.end() ? nullptr : it->second) << ordinal;
  }
}

}  // namespace
}  // namespace ostrel::library::test
