// Our SDO client and server against a misbehaving peer: frames hand-written in CiA 301 layout are
// injected on the wire, and every frame our side answers is checked byte by byte. After each
// case a normal transfer between our client and server must still work.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canopen/ObjectDictionary.h"
#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"
#include "canopen/tests/BytePattern.h"
#include "canopen/tests/SdoServices.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Wire = std::vector<std::string>;

using test::pattern;

// One line of a conversation: a frame the peer sends, a frame our side must send, or time passing.
struct Step {
  // Peer frames are injected and ours are only recorded in the expected wire. Wait advances
  // virtual time without adding a frame.
  enum class Kind { Peer, Ours, Wait } kind;
  std::string frame;
  // Read only by Wait steps; Peer and Ours steps leave it zero.
  Micros wait{};
};
Step peer(std::string frame) { return {Step::Kind::Peer, std::move(frame)}; }
Step ours(std::string frame) { return {Step::Kind::Ours, std::move(frame)}; }
Step after(Micros wait) { return {Step::Kind::Wait, {}, wait}; }

// Client and server of node 5, each allowing at most 20 bytes of received data; the server asks
// for sub-blocks of 4 segments.
struct SdoFault : ::testing::Test {
  // The client refuses uploads above 20 bytes, whether the server announces the size or the data
  // only reaches it.
  static SdoClientConfig clientConfig() {
    SdoClientConfig c = SdoClientConfig::forNode(5);
    c.maxUploadSize = 20;
    return c;
  }
  // The server refuses downloads above 20 bytes and asks for block downloads in sub-blocks of 4
  // segments, the 04 in its block answers.
  static SdoServerConfig serverConfig() {
    SdoServerConfig c = SdoServerConfig::forNode(5);
    c.maxDownloadSize = 20;
    c.blockSize = 4;
    return c;
  }

  // 0x2005 and 0x2010 are read-only: the first is the target of a refused write, the second the
  // object of the check transfer.
  SdoFault() {
    objects.addUnsigned(0x2000, 1, DataType::Unsigned32, Access::ReadWrite, 0x12345678);
    objects.add(0x2002, 0, DataType::Domain, Access::ReadWrite, pattern(10));
    objects.addUnsigned(0x2005, 0, DataType::Unsigned16, Access::ReadOnly, 0x1234);
    objects.addUnsigned(0x2010, 0, DataType::Unsigned8, Access::ReadOnly, 0x5A);
  }

  // Plays the peer's part of a script; returns the whole conversation expected on the wire.
  Wire play(const std::vector<Step>& script) {
    Wire expected;
    // Frames are recorded in script order, ours and the peer's alike. Comparing the result with
    // the whole wire therefore checks that our side answered each peer frame in turn and sent
    // nothing else. Settling after each injection puts our answer between peer frames.
    for (const Step& step : script) {
      if (step.kind == Step::Kind::Wait) {
        net.runFor(step.wait);
        continue;
      }
      expected.push_back(step.frame);
      if (step.kind == Step::Kind::Peer) {
        const auto frame = can::Frame::parse(step.frame);
        // A script frame that does not parse fails the case but is not injected, and the later
        // steps still run.
        EXPECT_TRUE(frame.has_value()) << step.frame;
        if (frame) net.inject(*frame);
        net.settle();
      }
    }
    return expected;
  }

  void start(Service service, std::uint16_t index, std::uint8_t sub, const Bytes& data) {
    // Copies the returned data into uploaded, for downloads as well.
    const auto done = [this](const SdoResult& r) {
      result = r;
      uploaded.assign(r.data.begin(), r.data.end());
    };
    // startService comes from the shared test services. If the client refuses to begin, the ASSERT
    // returns from start() and the calling test carries on.
    ASSERT_TRUE(startService(client, service, index, sub, data, done));
  }

  // A normal upload from our client to our server on a clean wire; after a timeout, the probe
  // named comes first (our server has no such object and aborts, which names it too).
  void expectWorkingTransfer(const char* probe = nullptr) {
    // Cases stop the device to silence the server, so the check restores Operational first. It
    // clears the wire so only this transfer's frames are compared.
    device.setNmtState(NmtState::Operational);
    net.takeWire();
    result.reset();
    start(Service::Upload, 0x2010, 0, {});
    net.settle();
    Wire expected;
    // The probe text is the index's low byte, high byte and sub-index as they appear in a frame.
    // "001000" asks for 0x1000 sub 0, which the server lacks, so it aborts with code bytes 00 00
    // 02 06, the code the client reports as NoObject.
    if (probe != nullptr)
      expected = {std::string("605#40") + probe + "00000000", std::string("585#80") + probe + "00000206"};
    // The check itself: an expedited upload of 0x2010 sub 0, answered with its single byte 5A.
    expected.insert(expected.end(), {"605#4010200000000000", "585#4F1020005A000000"});
    EXPECT_EQ(net.takeWire(), expected);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->abort, SdoAbort::None);
    EXPECT_EQ(uploaded, Bytes{0x5A});
  }

  // Members are built in declaration order: the network before the engines it hands out, and the
  // dictionary before the server built on it. The client on master sends on 0x605; the server on
  // device answers on 0x585.
  LoopbackNetwork net;
  Engine& master = net.addEngine();
  Engine& device = net.addEngine();
  ObjectDictionary objects;
  SdoServer server{device, objects, serverConfig()};
  SdoClient client{master, clientConfig()};
  // Set by the completion callback; empty means the transfer has not finished.
  std::optional<SdoResult> result;
  Bytes uploaded;
};

TEST_F(SdoFault, ClientAgainstMisbehavingServer) {
  // Size traces against the 20-byte limit. An announced size of 0x15 = 21 is refused at once.
  // Three 7-byte segments without a size reach 21 and are refused after the third. A final segment
  // 17 says c=1 with 3 unused bytes, so 7 + 4 = 11 bytes are uploaded.
  struct Case {
    const char* name;
    Service service;
    std::uint16_t index;
    std::uint8_t sub;
    Bytes data;  // downloaded
    // Timeouts count from the last frame that moved the transfer on. In the
    // repeated-block-segments case that frame is the first segment at 0 ms. The repeat at 400 ms
    // and the out-of-sequence segment at 800 ms, answered by an ack of segment 1 only, do not
    // delay the abort at 400 + 400 + 200 = 1000 ms. In the segmented upload, each answer within
    // 900 ms restarts the count.
    std::vector<Step> script;
    // The code the client reports; None means the transfer completed.
    SdoAbort abort;
    // True when the abort came in a server frame, false when our client raised it.
    bool byPeer;
    Bytes uploaded;  // on success
  };
  // clang-format off
  const Case cases[] = {
      {"toggle bit of an upload segment", Service::Upload, 0x2002, 0, {},
       {ours("605#4002200000000000"), peer("585#410220000A000000"), ours("605#6000000000000000"),
        peer("585#1001020304050607"), ours("605#8002200000000305")},
       SdoAbort::ToggleBit, false, {}},
      {"toggle bit of a download segment", Service::Download, 0x2002, 0, pattern(10),
       {ours("605#210220000A000000"), peer("585#6002200000000000"), ours("605#0001020304050607"),
        peer("585#3000000000000000"), ours("605#8002200000000305")},
       SdoAbort::ToggleBit, false, {}},
      {"wrong CRC of a block upload", Service::UploadBlock, 0x2002, 0, {},
       {ours("605#A40220007F000000"), peer("585#C60220000A000000"), ours("605#A300000000000000"),
        peer("585#0101020304050607"), peer("585#8208090A00000000"), ours("605#A2027F0000000000"),
        peer("585#D14BCE0000000000"), ours("605#8002200004000405")},
       SdoAbort::CrcError, false, {}},
      {"sequence number 0 in a sub-block", Service::UploadBlock, 0x2002, 0, {},
       {ours("605#A40220007F000000"), peer("585#C60220000A000000"), ours("605#A300000000000000"),
        peer("585#0001020304050607"), ours("605#8002200003000405")},
       SdoAbort::InvalidSequence, false, {}},
      {"block ack beyond the segments sent", Service::DownloadBlock, 0x2002, 0, pattern(10),
       {ours("605#C60220000A000000"), peer("585#A40220007F000000"), ours("605#0101020304050607"),
        ours("605#8208090A00000000"), peer("585#A2037F0000000000"), ours("605#8002200003000405")},
       SdoAbort::InvalidSequence, false, {}},
      {"block size 0 from the server", Service::DownloadBlock, 0x2002, 0, pattern(10),
       {ours("605#C60220000A000000"), peer("585#A402200000000000"), ours("605#8002200002000405")},
       SdoAbort::InvalidBlockSize, false, {}},
      {"unexpected command", Service::Upload, 0x2000, 1, {},
       {ours("605#4000200100000000"), peer("585#6000200100000000"), ours("605#8000200101000405")},
       SdoAbort::InvalidCommand, false, {}},
      {"response and abort for another object are ignored", Service::Upload, 0x2000, 1, {},
       {ours("605#4000200100000000"), peer("585#4300200278563412"), peer("585#4301200178563412"),
        peer("585#8000200200000206"), peer("585#4300200144332211")},
       SdoAbort::None, false, {0x44, 0x33, 0x22, 0x11}},
      {"responses of another kind for another object are ignored", Service::Download, 0x2000, 1, {0x11},
       {ours("605#2F00200111000000"), peer("585#4F00200201000000"), peer("585#C600200205000000"),
        peer("585#6000200100000000")},
       SdoAbort::None, false, {}},
      {"no answer", Service::Upload, 0x2000, 1, {},
       {ours("605#4000200100000000"), after(1000ms), ours("605#8000200100000405")},
       SdoAbort::Timeout, false, {}},
      // Only progress restarts the timeout: repeated frames cannot hold a transfer open.
      {"repeated block segments and an ack without progress", Service::UploadBlock, 0x2002, 0, {},
       {ours("605#A40220007F000000"), peer("585#C60220000A000000"), ours("605#A300000000000000"),
        peer("585#0101020304050607"), after(400ms), peer("585#0101020304050607"), after(400ms),
        peer("585#7F08090A0B0C0D0E"), ours("605#A2017F0000000000"), after(200ms), ours("605#8002200000000405")},
       SdoAbort::Timeout, false, {}},
      {"block acks without progress", Service::DownloadBlock, 0x2002, 0, pattern(10),
       {ours("605#C60220000A000000"), peer("585#A40220007F000000"), ours("605#0101020304050607"),
        ours("605#8208090A00000000"), after(500ms), peer("585#A2007F0000000000"), ours("605#0101020304050607"),
        ours("605#8208090A00000000"), after(500ms), ours("605#8002200000000405")},
       SdoAbort::Timeout, false, {}},
      {"timeout restarts with every segment", Service::Upload, 0x2002, 0, {},
       {ours("605#4002200000000000"), after(900ms), peer("585#410220000A000000"), ours("605#6000000000000000"),
        after(900ms), peer("585#0001020304050607"), ours("605#7000000000000000"), after(1000ms),
        ours("605#8002200000000405")},
       SdoAbort::Timeout, false, {}},
      {"indicated upload size above the maximum", Service::Upload, 0x2002, 0, {},
       {ours("605#4002200000000000"), peer("585#4102200015000000"), ours("605#8002200005000405")},
       SdoAbort::OutOfMemory, false, {}},
      {"unindicated upload data beyond the maximum", Service::Upload, 0x2002, 0, {},
       {ours("605#4002200000000000"), peer("585#4002200000000000"), ours("605#6000000000000000"),
        peer("585#0001020304050607"), ours("605#7000000000000000"), peer("585#1008090A0B0C0D0E"),
        ours("605#6000000000000000"), peer("585#000F101112131415"), ours("605#8002200005000405")},
       SdoAbort::OutOfMemory, false, {}},
      {"block upload size above the maximum", Service::UploadBlock, 0x2002, 0, {},
       {ours("605#A40220007F000000"), peer("585#C602200015000000"), ours("605#8002200005000405")},
       SdoAbort::OutOfMemory, false, {}},
      {"unindicated block upload data beyond the maximum", Service::UploadBlock, 0x2002, 0, {},
       {ours("605#A40220007F000000"), peer("585#C402200000000000"), ours("605#A300000000000000"),
        peer("585#0101020304050607"), peer("585#0208090A0B0C0D0E"), peer("585#030F101112131415"),
        ours("605#8002200005000405")},
       SdoAbort::OutOfMemory, false, {}},
      {"abort from the server", Service::Upload, 0x2000, 1, {},
       {ours("605#4000200100000000"), peer("585#8000200100000206")},
       SdoAbort::NoObject, true, {}},
      {"abort inside a sub-block", Service::UploadBlock, 0x2002, 0, {},
       {ours("605#A40220007F000000"), peer("585#C60220000A000000"), ours("605#A300000000000000"),
        peer("585#0101020304050607"), peer("585#8002200000000008")},
       SdoAbort::General, true, {}},
      {"segmented upload without size ends at c=1", Service::Upload, 0x2002, 0, {},
       {ours("605#4002200000000000"), peer("585#4002200000000000"), ours("605#6000000000000000"),
        peer("585#0001020304050607"), ours("605#7000000000000000"), peer("585#1708090A0B000000")},
       SdoAbort::None, false, pattern(11)},
      {"expedited upload without size is 4 bytes", Service::Upload, 0x2000, 1, {},
       {ours("605#4000200100000000"), peer("585#4200200178563412")},
       SdoAbort::None, false, {0x78, 0x56, 0x34, 0x12}},
      {"short frame read as zero-padded", Service::Upload, 0x2000, 1, {},
       {ours("605#4000200100000000"), peer("585#R"), peer("585#43002001785634")},
       SdoAbort::None, false, {0x78, 0x56, 0x34, 0x00}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.setNmtState(NmtState::Stopped);  // the real server keeps out of the conversation
    net.takeWire();
    result.reset();
    // settle() puts the request on the wire before the script runs, so the script opens with that
    // request.
    start(c.service, c.index, c.sub, c.data);
    net.settle();
    const Wire expected = play(c.script);
    // net.wire() holds every frame since the takeWire() above, ours and injected, so an extra or
    // missing frame fails the case.
    EXPECT_EQ(net.wire(), expected);
    ASSERT_TRUE(result.has_value());
    // describe() names a wrong abort code in the failure message.
    EXPECT_EQ(result->abort, c.abort) << describe(result->abort);
    EXPECT_EQ(result->abortedByPeer, c.byPeer);
    EXPECT_EQ(result->index, c.index);
    EXPECT_EQ(result->sub, c.sub);
    EXPECT_EQ(uploaded, c.uploaded);
    EXPECT_FALSE(client.busy());
    // After a timeout, the next transfer begins with a probe of 0x1000 sub 0 before its real
    // request; other endings go straight to the request.
    expectWorkingTransfer(c.abort == SdoAbort::Timeout ? "001000" : nullptr);
  }
  // awaitingReply() lists frames still treated as wanting an answer; no abort from either side may
  // appear in it.
  for (const std::string& frame : net.awaitingReply())
    EXPECT_FALSE(frame.starts_with("605#80") || frame.starts_with("585#80")) << frame << ": an abort expects no answer";
}

// A server that stalled past the timeout sends its late answers while the next transfer runs
// (frames after the first transfer's timeout). None may pass for the new transfer's answer.
TEST_F(SdoFault, LateAnswersNeverPassForTheNextTransfer) {
  struct Case {
    const char* name;
    Service first;   // of 0x2000 sub 1, timed out
    Service second;  // of 0x2000 sub 1
    Bytes data;      // downloaded by either
    // Each script opens with the probe that follows the timeout. Answers naming 0x2000 sub 1, late
    // replies to the timed-out transfer, are passed over until an answer or abort names the
    // probe's 0x1000. The real request goes out only then.
    std::vector<Step> script;
    SdoAbort abort;
    Bytes uploaded;
    const char* nextProbe;  // of the transfer after
  };
  // clang-format off
  const Case cases[] = {
      {"a late write confirmation", Service::Download, Service::Download, {0x11},
       {ours("605#4000100000000000"), peer("585#6000200100000000"), peer("585#4300100091010F00"),
        ours("605#2F00200111000000"), peer("585#6000200100000000")},
       SdoAbort::None, {}, nullptr},
      {"a late value", Service::Upload, Service::Upload, {},
       {ours("605#4000100000000000"), peer("585#4F00200110000000"), peer("585#4300100091010F00"),
        ours("605#4000200100000000"), peer("585#4F00200133000000")},
       SdoAbort::None, {0x33}, nullptr},
      {"a late answer of another kind, and the probe aborted", Service::Download, Service::Upload, {0x11},
       {ours("605#4000100000000000"), peer("585#6000200100000000"), peer("585#8000100000000206"),
        ours("605#4000200100000000"), peer("585#4F00200133000000")},
       SdoAbort::None, {0x33}, nullptr},
      {"a late abort", Service::Upload, Service::Upload, {},
       {ours("605#4000100000000000"), peer("585#8000200100000008"), peer("585#4300100091010F00"),
        ours("605#4000200100000000"), peer("585#4F00200133000000")},
       SdoAbort::None, {0x33}, nullptr},
      {"still silent: the probe times out and the request is never sent", Service::Upload, Service::Download, {0x22},
       {ours("605#4000100000000000"), after(1000ms), ours("605#8000100000000405")},
       SdoAbort::Timeout, {}, "001000"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.setNmtState(NmtState::Stopped);  // the real server keeps out of the conversation
    start(c.first, 0x2000, 1, c.data);
    // 1000 ms is the client's timeout, so the first transfer has ended with Timeout here.
    net.runFor(1000ms);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->abort, SdoAbort::Timeout);
    net.takeWire();
    result.reset();
    // Keeps the first transfer's data out of the check on the second.
    uploaded.clear();
    start(c.second, 0x2000, 1, c.data);
    net.settle();
    const Wire expected = play(c.script);
    EXPECT_EQ(net.wire(), expected);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->abort, c.abort) << describe(result->abort);
    EXPECT_EQ(uploaded, c.uploaded);
    // When the probe itself timed out, the transfer after it probes again.
    expectWorkingTransfer(c.nextProbe);
  }
}

// After five timeouts (the request, then four probes) a stalled server sends all it owes: the
// first answer naming the probe, the late one to an earlier probe, settles it, and the answers to
// the other probes pass by the real transfer, which names another object.
TEST_F(SdoFault, TheFirstAnswerNamingTheProbeSettlesWhatIsOwed) {
  device.setNmtState(NmtState::Stopped);
  // With the device stopped, each of the five uploads of 0x2000 sub 1 ends in Timeout after 1000
  // ms.
  for (int timeout = 0; timeout < 5; ++timeout) {
    result.reset();
    start(Service::Upload, 0x2000, 1, {});
    net.runFor(1000ms);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->abort, SdoAbort::Timeout);
  }
  net.takeWire();
  result.reset();
  start(Service::Upload, 0x2000, 1, {});
  net.settle();
  // The first peer frame naming 0x1000 (11111111) settles the probe and releases the real request.
  // The later answers and the abort naming 0x1000 are passed over, because they name an object
  // other than the open transfer's 0x2000 sub 1. That transfer's own answer, 33, completes it.
  const Wire expected = play({ours("605#4000100000000000"), peer("585#4F00200110000000"), peer("585#4300100011111111"),
                              ours("605#4000200100000000"), peer("585#4300100022222222"), peer("585#8000100000000206"),
                              peer("585#4300100055555555"), peer("585#4F00200133000000")});
  EXPECT_EQ(net.wire(), expected);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->abort, SdoAbort::None);
  // Only the real answer's byte reaches the result, none of the late values.
  EXPECT_EQ(uploaded, Bytes{0x33});
}

// A node that was absent while requests timed out never answers them: once it is there, its
// first answer to the probe lets the next transfer through.
TEST_F(SdoFault, ANodeAbsentWhileRequestsTimedOutIsReachedOnceItAnswers) {
  device.setNmtState(NmtState::Stopped);  // silent: it drops every request
  // Six timeouts still lead to a single probe once the node answers, as expectWorkingTransfer
  // checks.
  for (int timeout = 0; timeout < 6; ++timeout) {
    result.reset();
    start(Service::Upload, 0x2000, 1, {});
    net.runFor(1000ms);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->abort, SdoAbort::Timeout);
  }
  expectWorkingTransfer("001000");
}

TEST_F(SdoFault, ServerAgainstMisbehavingClient) {
  // Names an object and the value it must hold once a case has run.
  struct Stored {
    std::uint16_t index;
    std::uint8_t sub;
    Bytes value;
  };
  // Most cases must leave 0x2002 with its ten-byte value.
  const Stored untouched{0x2002, 0, pattern(10)};
  struct Case {
    const char* name;
    // A write of 0x1234 to read-only 0x2005 is refused with code bytes 02 00 01 06 and leaves 34
    // 12. The 4-byte frame 40002001 is padded into an upload of 0x2000 sub 1. The empty frame
    // reads as all zeros: a download segment with nothing open, aborted for that object with the
    // code the client reports as InvalidCommand. Three 7-byte segments without a size reach 21
    // bytes and are refused.
    std::vector<Step> script;
    Stored stored;  // an object's value afterwards
  };
  // clang-format off
  const Case cases[] = {
      {"toggle bit of a download segment",
       {peer("605#210220000A000000"), ours("585#6002200000000000"), peer("605#1001020304050607"),
        ours("585#8002200000000305")},
       untouched},
      {"toggle bit of an upload segment request",
       {peer("605#4002200000000000"), ours("585#410220000A000000"), peer("605#7000000000000000"),
        ours("585#8002200000000305")},
       untouched},
      {"wrong CRC of a block download",
       {peer("605#C60220000A000000"), ours("585#A402200004000000"), peer("605#0101020304050607"),
        peer("605#8208090A00000000"), ours("585#A202040000000000"), peer("605#D14BCE0000000000"),
        ours("585#8002200004000405")},
       untouched},
      {"sequence number beyond the block size",
       {peer("605#C60220000A000000"), ours("585#A402200004000000"), peer("605#0501020304050607"),
        ours("585#8002200003000405")},
       untouched},
      {"block size 0 in a block upload",
       {peer("605#A402200000000000"), ours("585#8002200002000405")},
       untouched},
      {"block ack beyond the segments sent",
       {peer("605#A402200004000000"), ours("585#C60220000A000000"), peer("605#A300000000000000"),
        ours("585#0101020304050607"), ours("585#8208090A00000000"), peer("605#A203040000000000"),
        ours("585#8002200003000405")},
       untouched},
      // With no transfer open, aborts name the object of the last one: the check transfer's 0x2010.
      {"unknown command specifier",
       {peer("605#E000000000000000"), ours("585#8010200001000405")},
       untouched},
      {"segment after the transfer ended, aborted for the last object",
       {peer("605#4000200100000000"), ours("585#4300200178563412"), peer("605#6000000000000000"),
        ours("585#8000200101000405")},
       untouched},
      {"block upload start without a transfer",
       {peer("605#A300000000000000"), ours("585#8010200001000405")},
       untouched},
      {"no further request",
       {peer("605#210220000A000000"), ours("585#6002200000000000"), after(999ms), after(1ms),
        ours("585#8002200000000405")},
       untouched},
      // Only progress restarts the timeout: repeated frames cannot hold a transfer open.
      {"repeated block segments and an ack without progress",
       {peer("605#C60220000A000000"), ours("585#A402200004000000"), peer("605#0101020304050607"), after(400ms),
        peer("605#0101020304050607"), after(400ms), peer("605#0408090A0B0C0D0E"), ours("585#A201040000000000"),
        after(200ms), ours("585#8002200000000405")},
       untouched},
      {"block acks without progress",
       {peer("605#A402200004000000"), ours("585#C60220000A000000"), peer("605#A300000000000000"),
        ours("585#0101020304050607"), ours("585#8208090A00000000"), after(500ms), peer("605#A200040000000000"),
        ours("585#0101020304050607"), ours("585#8208090A00000000"), after(500ms), ours("585#8002200000000405")},
       untouched},
      {"indicated download size above the maximum",
       {peer("605#2102200015000000"), ours("585#8002200005000405")},
       untouched},
      {"unindicated download beyond the maximum",
       {peer("605#2002200000000000"), ours("585#6002200000000000"), peer("605#0001020304050607"),
        ours("585#2000000000000000"), peer("605#1008090A0B0C0D0E"), ours("585#3000000000000000"),
        peer("605#000F101112131415"), ours("585#8002200005000405")},
       untouched},
      {"block download size above the maximum",
       {peer("605#C602200015000000"), ours("585#8002200005000405")},
       untouched},
      {"abort from the client ends the transfer",
       {peer("605#210220000A000000"), ours("585#6002200000000000"), peer("605#8002200000000008"),
        peer("605#0001020304050607"), ours("585#8002200001000405")},
       untouched},
      {"write refused by the object",
       {peer("605#2B05200034120000"), ours("585#8005200002000106")},
       {0x2005, 0, {0x34, 0x12}}},
      {"read of a missing object",
       {peer("605#4099200000000000"), ours("585#8099200000000206")},
       untouched},
      {"new initiate while a transfer is open restarts",
       {peer("605#210220000A000000"), ours("585#6002200000000000"), peer("605#4000200100000000"),
        ours("585#4300200178563412")},
       untouched},
      {"expedited download without size is 4 bytes",
       {peer("605#2200200144332211"), ours("585#6000200100000000")},
       {0x2000, 1, {0x44, 0x33, 0x22, 0x11}}},
      {"segmented download without size ends at c=1",
       {peer("605#2002200000000000"), ours("585#6002200000000000"), peer("605#0001020304050607"),
        ours("585#2000000000000000"), peer("605#1708090A0B000000"), ours("585#3000000000000000")},
       {0x2002, 0, pattern(11)}},
      {"short frames read as zero-padded, remote frames ignored",
       {peer("605#R"), peer("605#40002001"), ours("585#4300200178563412"), peer("605#"),
        ours("585#8000200101000405")},
       untouched},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both objects a case can write are restored before each case, so a value written earlier does
    // not carry over into this case's check.
    objects.add(0x2002, 0, DataType::Domain, Access::ReadWrite, pattern(10));
    objects.addUnsigned(0x2000, 1, DataType::Unsigned32, Access::ReadWrite, 0x12345678);
    net.takeWire();
    const Wire expected = play(c.script);
    EXPECT_EQ(net.wire(), expected);
    // Each stored index names an object the fixture keeps, so find() returns an entry.
    EXPECT_EQ(objects.find(c.stored.index, c.stored.sub)->value, c.stored.value);
    // Whatever the case's outcome, the server has no transfer open afterwards.
    EXPECT_FALSE(server.busy());
    expectWorkingTransfer();
  }
}

TEST_F(SdoFault, UserAbortSendsTheAbortAndReportsIt) {
  // A download of 11 bytes whose initiate is queued but not yet delivered when the abort is
  // raised.
  start(Service::Download, 0x2002, 0, pattern(11));
  // The client calls back at once with the given code and queues an abort frame with code bytes 20
  // 00 00 08; abortedByPeer stays false.
  ASSERT_TRUE(client.abort(SdoAbort::DataNotStored));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->abort, SdoAbort::DataNotStored);
  EXPECT_FALSE(result->abortedByPeer);
  EXPECT_FALSE(client.abort(SdoAbort::General));  // nothing open any more
  net.settle();
  // The server answers the initiate, then takes the abort; the idle client ignores the answer.
  EXPECT_EQ(net.wire(), (Wire{"605#210220000B000000", "605#8002200020000008", "585#6002200000000000"}));
  EXPECT_FALSE(server.busy());
  expectWorkingTransfer();
}

TEST_F(SdoFault, ListenOnlyClientFailsAtOnceWithoutAFrame) {
  master.setListenOnly(true);
  start(Service::Upload, 0x2000, 1, {});
  // The result arrives inside start(), before any time passes.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->abort, SdoAbort::LocalControl);
  EXPECT_FALSE(client.busy());
  net.runFor(2s);
  EXPECT_TRUE(net.wire().empty());
  // The master engine has no deadline left, so nothing is waiting to time out.
  EXPECT_EQ(master.nextDeadline(), kNever);
  master.setListenOnly(false);
  expectWorkingTransfer();
}

TEST_F(SdoFault, SilentServerWhileStoppedOrListeningOnly) {
  // Two ways of silencing the server, each switched on and off by its lambda.
  const std::function<void(bool)> silence[] = {
      [this](bool on) { device.setNmtState(on ? NmtState::Stopped : NmtState::Operational); },
      [this](bool on) { device.setListenOnly(on); },
  };
  for (const auto& silent : silence) {
    net.takeWire();
    play({peer("605#210220000A000000")});  // opened while answering
    silent(true);
    // Neither the segment nor a new expedited download is taken, and the timeout passes quietly.
    play({peer("605#0001020304050607"), peer("605#2F022000AA000000"), after(2s)});
    // The server answers only the initiate. The segment and the new expedited download of 0xAA go
    // unanswered, and no abort frame appears even after 2 s.
    EXPECT_EQ(net.wire(),
              (Wire{"605#210220000A000000", "585#6002200000000000", "605#0001020304050607", "605#2F022000AA000000"}));
    // Neither write was applied: 0x2002 keeps its ten-byte value.
    EXPECT_EQ(objects.find(0x2002, 0)->value, pattern(10));
    // The download opened before the silence is no longer open.
    EXPECT_FALSE(server.busy());
    silent(false);
    expectWorkingTransfer();
  }
}

}  // namespace
}  // namespace ostrel::canopen
