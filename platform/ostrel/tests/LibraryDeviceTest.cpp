// The module as a device under its own node ID, through the C operations: requests from other
// nodes go to the installed C handlers, which fetch them and answer; what goes on the wire.
#include "can/Frame.h"
#include "canopen/SdoClient.h"
#include "canopen/tests/BytePattern.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }
constexpr std::uint8_t kOwn = 0x20;  // SDO requests on 0x620, answers on 0x5A0

// What the C handlers are to do and what they saw.
struct Script {
  std::vector<std::uint8_t> reply{};  // a read's answer; none: the handler leaves it unanswered
  std::uint32_t abort = 0;            // non-zero: abort with this code instead
  std::vector<std::uint8_t> remoteData{};
  std::int32_t port = -1;
};
struct Seen {
  std::vector<std::uint16_t> results;  // of the fetch, then of every call the handler made
  std::uint8_t slot = 0xEE;
  std::uint16_t index = 0;
  std::uint8_t sub = 0;
  std::uint8_t length = 0;
  std::uint16_t cobId = 0;
  std::uint32_t inputs = 0;            // the controller's digital inputs
  std::array<std::uint8_t, 9> data{};  // one byte past the largest fetch, to see it untouched
};
Script script;
Seen seen;

void answerRead() {
  seen.results.push_back(Ostrel_SdoReadRequestGet(&seen.slot, &seen.index, &seen.sub));
  if (script.abort != 0)
    seen.results.push_back(Ostrel_SdoAbortSend(seen.slot, kOwn, seen.index, seen.sub, script.abort, kMode));
  else if (!script.reply.empty())
    seen.results.push_back(Ostrel_SdoReply(seen.slot, 0, seen.index, seen.sub,
                                           static_cast<std::uint8_t>(script.reply.size()), script.reply.data()));
}

// Everything a handler may and may not do while its request waits, then the answer.
void probeTheHandlerContext() {
  std::uint8_t slot = 0, sub = 0, byte = 0;
  std::uint16_t index = 0;
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX]{};
  seen.results = {
      Ostrel_SdoReadRequestGet(&slot, &index, &sub),
      Ostrel_SdoWriteRequestGet(&slot, &index, &sub, &byte, data),    // not a write
      Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, &length, data, kMode),  // would wait for itself
      Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode),
      Ostrel_MasterShutdown(kSlot),
      Ostrel_MasterInit(kSlot, script.port, 0, kFastest, kMode),
      Ostrel_PdoRead(kSlot, 0x183, &byte, &byte, data, kMode),      // needs no wait
      Ostrel_PdoRead(kSlot + 1, 0x183, &byte, &byte, data, kMode),  // another slot's engine might wait for this one
      Ostrel_MasterShutdown(kSlot + 1),
      Ostrel_SdoAbortSend(slot, kOwn + 1, index, sub, 0x08000000, kMode),
      Ostrel_SdoReply(slot, 0, index, static_cast<std::uint8_t>(sub + 1), 1, data),
      Ostrel_SdoReply(slot, 1, index, sub, 0, nullptr),  // a read is not confirmed
      Ostrel_SdoReply(slot, 0, index, sub, 1, data),
      Ostrel_SdoReply(slot, 0, index, sub, 1, data),  // answered already
  };
}

void confirmWrite() {
  seen.results.push_back(Ostrel_SdoWriteRequestGet(&seen.slot, &seen.index, &seen.sub, &seen.length, seen.data.data()));
  seen.results.push_back(Ostrel_SdoReply(seen.slot, 1, seen.index, seen.sub, 0, nullptr));
}

void takeOutput() {
  seen.results.push_back(Ostrel_OutputPdoGet(&seen.slot, &seen.cobId, &seen.length, seen.data.data()));
}

void readInputs() {
  seen.results.push_back(Ostrel_RemotePdoGet(&seen.slot, &seen.cobId));
  seen.results.push_back(static_cast<std::uint16_t>(plovan_ReadDI(script.port, 2, 16, &seen.inputs)));
}

void answerRemote() {
  seen.results.push_back(Ostrel_RemotePdoGet(&seen.slot, &seen.cobId));
  seen.results.push_back(Ostrel_PdoWrite(seen.slot, seen.cobId, 0, static_cast<std::uint8_t>(script.remoteData.size()),
                                         script.remoteData.data(), kMode));
}

// A frame of the inputs as CiA 401 maps them: 0x6000 sub 1 (inputs 1..8), then sub 2.
std::string inputsFrame(std::uint16_t cobId, std::uint32_t inputs) {
  const std::uint8_t bytes[]{static_cast<std::uint8_t>(inputs), static_cast<std::uint8_t>(inputs >> 8)};
  return can::Frame::make(cobId, bytes)->toString();
}

class Device : public VirtualSlot {
 protected:
  Device() {
    script = {.port = port_};
    seen = {};
    EXPECT_EQ(start(kOwn), kOk);
    run(1ms);
    recordWire();
  }
  std::vector<std::string> exchange(const char* request) {
    send(request);
    run(10ms);
    return takeWire();
  }
};

TEST_F(Device, AnSdoReadIsAnsweredAsTheHandlerDecides) {
  struct Case {
    const char* what;
    OstrelHandler handler;
    std::vector<std::uint8_t> reply;
    std::uint32_t abort;
    const char* response;
  };
  const Case cases[] = {
      {"answered", answerRead, {0x11, 0x22, 0x33, 0x44}, 0, "5A0#4300200111223344"},
      {"answered with 6 bytes: segmented", answerRead, {1, 2, 3, 4, 5, 6}, 0, "5A0#4100200106000000"},
      {"no handler: no such object", nullptr, {}, 0, "5A0#8000200100000206"},
      {"left unanswered: general error", answerRead, {}, 0, "5A0#8000200100000008"},
      {"aborted by the handler", answerRead, {}, 0x06090011, "5A0#8000200111000906"},
  };
  for (const Case& c : cases) {
    script.reply = c.reply;
    script.abort = c.abort;
    seen = {};
    ASSERT_EQ(Ostrel_SdoReadIsrInstall(kSlot, c.handler), kOk);
    EXPECT_EQ(exchange("620#4000200100000000"), (std::vector<std::string>{"620#4000200100000000", c.response}))
        << c.what;
    if (c.handler == nullptr) continue;
    EXPECT_EQ(seen.results.front(), kOk) << c.what;
    EXPECT_EQ(seen.slot, kSlot);
    EXPECT_EQ(seen.index, 0x2000);
    EXPECT_EQ(seen.sub, 1);
  }
}

TEST_F(Device, AHandlerFetchesAndAnswersOnlyItsOwnRequestAndWaitsForNothing) {
  ASSERT_EQ(Ostrel_SdoReadIsrInstall(kSlot, probeTheHandlerContext), kOk);
  EXPECT_EQ(exchange("620#4000200100000000").back(), "5A0#4F00200100000000");  // the one byte replied
  using R = ResultCode;
  const std::vector<std::uint16_t> expected{
      kOk,
      code(R::NoRequest),
      code(R::InHandler),
      code(R::InHandler),
      code(R::InHandler),
      code(R::InHandler),
      code(R::NothingReceived),
      code(R::InHandler),
      code(R::InHandler),
      code(R::InvalidNode),
      code(R::NoRequest),
      code(R::NoRequest),
      kOk,
      code(R::NoRequest),
  };
  EXPECT_EQ(seen.results, expected);
}

TEST_F(Device, AWriteHandlerSeesTheFirstFourBytesAndTheWholeLength) {
  ASSERT_EQ(Ostrel_SdoWriteIsrInstall(kSlot, confirmWrite), kOk);
  EXPECT_EQ(exchange("620#2B00300134120000").back(), "5A0#6000300100000000");
  EXPECT_EQ(seen.index, 0x3000);
  EXPECT_EQ(seen.length, 2);
  EXPECT_EQ(seen.data[0], 0x34);
  EXPECT_EQ(seen.data[1], 0x12);
}

// A write's length reaches the handler in one byte: longer data is refused before any handler
// sees it, never confirmed.
TEST_F(Device, ASegmentedWriteReachesTheHandlerUpTo255BytesAndIsRefusedBeyond) {
  ASSERT_EQ(Ostrel_SdoWriteIsrInstall(kSlot, confirmWrite), kOk);
  canopen::SdoClient client(peer(), canopen::SdoClientConfig::forNode(kOwn));
  struct Case {
    std::size_t size;
    canopen::SdoAbort result;
    std::uint8_t lengthSeen;  // 0: the handler did not run
  };
  for (const Case c : {Case{6, canopen::SdoAbort::None, 6}, Case{255, canopen::SdoAbort::None, 255},
                       Case{256, canopen::SdoAbort::LengthTooHigh, 0}, Case{300, canopen::SdoAbort::LengthTooHigh, 0},
                       Case{70000, canopen::SdoAbort::LengthTooHigh, 0}}) {
    seen = {};
    takeWire();
    const std::vector<std::uint8_t> data = ostrel::test::pattern(c.size);
    std::optional<canopen::SdoResult> result;
    client.download(0x3000, 2, data, [&](const canopen::SdoResult& r) { result = r; });
    run(500ms);
    ASSERT_TRUE(result) << c.size;
    EXPECT_EQ(result->abort, c.result) << c.size;
    EXPECT_EQ(result->abortedByPeer, c.result != canopen::SdoAbort::None) << c.size;
    EXPECT_EQ(seen.length, c.lengthSeen) << c.size;
    // The size is told in the first request: a refusal answers it, before any segment.
    const auto wire = takeWire();
    ASSERT_GE(wire.size(), 2u) << c.size;
    EXPECT_EQ(wire[1], c.result == canopen::SdoAbort::None ? "5A0#6000300200000000" : "5A0#8000300212000706") << c.size;
    if (c.lengthSeen != 0) {
      EXPECT_EQ(seen.data, (std::array<std::uint8_t, 9>{1, 2, 3, 4, 0, 0, 0, 0, 0})) << c.size;
    }
  }
}

TEST_F(Device, AnOutputPdoGoesToItsHandler) {
  ASSERT_EQ(Ostrel_PdoInstall(kSlot, kOwn, 0x220, 0, 1, 255, 0, 0, nullptr, kMode), kOk);
  exchange("220#0102");  // no handler yet: nothing happens
  ASSERT_EQ(Ostrel_OutputPdoIsrInstall(kSlot, takeOutput), kOk);
  exchange("220#0A0B0C0D0E0F1011");
  EXPECT_EQ(seen.results, std::vector<std::uint16_t>{kOk});
  EXPECT_EQ(seen.cobId, 0x220);
  EXPECT_EQ(seen.length, 8);
  EXPECT_EQ(seen.data, (std::array<std::uint8_t, 9>{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0}));
}

TEST_F(Device, ARemoteRequestIsAnsweredOnceWithTheDataLastSent) {
  ASSERT_EQ(Ostrel_PdoInstall(kSlot, kOwn, 0x2A0, 1, 2, 255, 0, 0, nullptr, kMode), kOk);
  EXPECT_EQ(exchange("2A0#R"), (std::vector<std::string>{"2A0#R", "2A0#"}));  // nothing sent yet
  const std::uint8_t data[]{5, 6};
  ASSERT_EQ(Ostrel_PdoWrite(kSlot, 0x2A0, 0, 2, data, kMode), kOk);
  run(1ms);
  EXPECT_EQ(takeWire(), std::vector<std::string>{"2A0#0506"});
  EXPECT_EQ(exchange("2A0#R"), (std::vector<std::string>{"2A0#R", "2A0#0506"}));

  script.remoteData = {7, 8};
  ASSERT_EQ(Ostrel_RemotePdoIsrInstall(kSlot, answerRemote), kOk);
  EXPECT_EQ(exchange("2A0#R"), (std::vector<std::string>{"2A0#R", "2A0#0708"}));
  EXPECT_EQ(seen.results, (std::vector<std::uint16_t>{kOk, kOk}));
  EXPECT_EQ(seen.cobId, 0x2A0);
}

// Transmit PDO 1 declared without a mapping has the default one: the controller's digital inputs,
// the very ones its remote handler reads, whatever the application last sent on it.
TEST_F(Device, TransmitPdo1AnswersWithTheInputsItsHandlerReads) {
  ASSERT_EQ(Ostrel_PdoInstall(kSlot, kOwn, 0x1A0, 1, 1, 255, 0, 0, nullptr, kMode), kOk);
  const std::uint8_t stale[]{5, 6};
  ASSERT_EQ(Ostrel_PdoWrite(kSlot, 0x1A0, 0, 2, stale, kMode), kOk);
  run(1ms);
  takeWire();
  ASSERT_EQ(Ostrel_RemotePdoIsrInstall(kSlot, readInputs), kOk);
  const std::vector<std::string> wire = exchange("1A0#R");
  EXPECT_EQ(wire, (std::vector<std::string>{"1A0#R", inputsFrame(0x1A0, seen.inputs)}));
  EXPECT_EQ(seen.results, (std::vector<std::uint16_t>{kOk, PLOVAN_OK}));

  // The handler's own answer comes first.
  script.remoteData = {7, 8};
  ASSERT_EQ(Ostrel_RemotePdoIsrInstall(kSlot, answerRemote), kOk);
  EXPECT_EQ(exchange("1A0#R"), (std::vector<std::string>{"1A0#R", "1A0#0708"}));

  // Declared with a mapping of the application's, it carries what the application sends.
  const std::uint32_t entries[]{0x20000110};
  ASSERT_EQ(Ostrel_PdoInstall(kSlot, kOwn, 0x1A0, 1, 1, 255, 0, 1, entries, kMode), kOk);
  ASSERT_EQ(Ostrel_RemotePdoIsrInstall(kSlot, nullptr), kOk);
  EXPECT_EQ(exchange("1A0#R"), (std::vector<std::string>{"1A0#R", "1A0#0708"}));
}

using MasterOnly = VirtualSlot;

TEST_F(MasterOnly, TakesNoHandlers) {
  ASSERT_EQ(start(0), kOk);
  EXPECT_EQ(Ostrel_SdoReadIsrInstall(kSlot, answerRead), code(ResultCode::NotADevice));
}

}  // namespace
}  // namespace ostrel::library::test
