// What the library says through Qt's logging: each failure's reason once, as a warning in the
// category of the layer that found it; the debug lines only when the logging rules ask for them.
#include <QLoggingCategory>

#include "log/testing/CapturedMessages.h"
#include "platform/ostrel/Testing.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

using ostrel::test::CapturedMessages;
using ostrel::test::Message;

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }

class Logging : public VirtualSlot {
 protected:
  ~Logging() override {
    QLoggingCategory::setFilterRules({});
    Ostrel_SlotBind(1, nullptr);
  }
  std::uint16_t startSlot1(const char* binding) {
    Ostrel_SlotBind(1, binding);
    const std::uint16_t r = Ostrel_MasterInit(1, port_, 0, kFastest, kMode);
    if (r == kOk) Ostrel_MasterShutdown(1);
    return r;
  }
};

TEST_F(Logging, ASlotWithoutABusSaysWhyOnceInTheCategoryOfWhatFoundIt) {
  testing::useVirtualTime(false);
  struct Case {
    const char* binding;
    const char* category;
    std::string_view says;
  };
  const Case cases[] = {
      {"nonsense", "ostrel.library",
       "slot 1 has no bus (bound by --slot): 'nonsense' is not sim, sim:untimed, plugin:interface"},
      {"nosuchplugin:can0", "ostrel.can", "slot 1 has no bus (bound by --slot): nosuchplugin:can0: no Qt CAN plugin"},
      // Said printable, once: no escape sequence reaches the terminal, no escape is escaped again.
      {"\x1b[31mred", "ostrel.library", "slot 1 has no bus (bound by --slot): '\\x1B[31mred' is not sim"},
      {"virtualcan:tcp://127.0.0.1:99999/can0", "ostrel.can", "slot 1 has no bus (bound by --slot): virtualcan:"},
      // This program has no Qt application object, which that plugin's own Qt thread needs.
      {"passthrucan:libj2534.so", "ostrel.can",
       "slot 1 has no bus (bound by --slot): passthrucan:libj2534.so: this plugin runs a Qt thread of its own, which "
       "Qt serves only in a program with a Qt application object: make the QCoreApplication (or QApplication) "
       "before the bus opens"},
  };
  for (const Case& c : cases) {
    const CapturedMessages messages;
    EXPECT_EQ(startSlot1(c.binding), code(ResultCode::BusUnavailable)) << c.binding;
    const std::vector<Message> said = messages.from("ostrel.");
    ASSERT_EQ(said.size(), 1u) << c.binding;
    EXPECT_EQ(said[0].type, QtWarningMsg) << c.binding;
    EXPECT_EQ(said[0].category, c.category) << c.binding;
    EXPECT_TRUE(said[0].text.starts_with(c.says)) << c.binding << ": " << said[0].text;
    // Nor does Qt blame an application object on another thread: the library makes none.
    for (const Message& m : messages.all()) EXPECT_EQ(m.text.find("main() thread"), std::string::npos) << m.text;
  }
}

TEST_F(Logging, TheBindingOfAStartingSlotIsADebugLineOnlyWhenTheRulesAskForIt) {
  testing::useVirtualTime(false);
  const std::string line = "slot 1 bound to sim:untimed by --slot, at 1000000 bit/s";
  for (const bool enabled : {false, true}) {
    QLoggingCategory::setFilterRules(enabled ? "ostrel.*.debug=true" : "");
    const CapturedMessages messages;
    EXPECT_EQ(startSlot1("sim:untimed"), kOk);
    const std::vector<Message> said = messages.from("ostrel.library");
    EXPECT_EQ(said.size(), enabled ? 1u : 0u) << enabled;
    if (!said.empty()) {
      EXPECT_EQ(said[0].type, QtDebugMsg);
      EXPECT_EQ(said[0].text, line);
    }
  }
}

TEST_F(Logging, AFailedSdoTransferIsADebugLineWithItsNodeIndexSubAndAbortCode) {
  ASSERT_EQ(start(), kOk);
  addDevice(kNode);
  QLoggingCategory::setFilterRules("ostrel.canopen.debug=true");
  const CapturedMessages messages;
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX];
  EXPECT_EQ(Ostrel_SdoRead(kSlot, kNode, 0x3000, 2, &length, data, kMode), code(ResultCode::SdoAborted));
  EXPECT_EQ(Ostrel_SdoRead(kSlot, 9, 0x1000, 0, &length, data, kMode), code(ResultCode::SdoTimeout));
  std::vector<std::string> lines;
  for (const Message& m : messages.from("ostrel.canopen")) lines.push_back(m.text);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "SDO upload node 3 0x3000 sub 2: the node aborted with 0x06020000, object does not exist in the "
                       "object dictionary",
                       "SDO upload node 9 0x1000 sub 0: aborted here with 0x05040000, SDO protocol timed out",
                   }));
}

}  // namespace
}  // namespace ostrel::library::test
