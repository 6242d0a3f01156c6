// Our SDO client against our SDO server on the loopback wire: every frame of each service byte
// by byte against the CiA 301 layouts, data of many sizes through every service, and the block
// protocol recovering from a lost segment.
#include <gtest/gtest.h>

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

using Bytes = std::vector<std::uint8_t>;
using Wire = std::vector<std::string>;

using test::pattern;

// Client of node 5 on one engine, its server on another.
struct Link {
  // Both sides get the same block size; the switch threshold goes only to the client, which sends
  // it in its block upload request. This initializer list reads device, objects and master, so
  // those members must stay declared above server and client.
  explicit Link(std::uint8_t blockSize = 127, std::uint8_t switchThreshold = 0)
      : server(device, objects, serverConfig(blockSize)), client(master, clientConfig(blockSize, switchThreshold)) {}

  // The threshold is carried in byte 5 of the client's block upload request; for example, 0x0A in
  // 605#A40220007F0A0000. With a threshold of 10 and an object of 10 bytes, the server answers
  // with a segmented initiate (585#410220000A000000) instead of a block one. With 9, the block
  // protocol goes on, and with 0 the expected frames show no switch.
  static SdoClientConfig clientConfig(std::uint8_t blockSize, std::uint8_t switchThreshold) {
    SdoClientConfig c = SdoClientConfig::forNode(5);
    c.blockSize = blockSize;
    c.protocolSwitchThreshold = switchThreshold;
    return c;
  }
  // The server's block size is the blksize it grants: 0x7F (127) in 585#A40220007F000000, or 0x02
  // in 585#A402200002000000 when built with 2.
  static SdoServerConfig serverConfig(std::uint8_t blockSize) {
    SdoServerConfig c = SdoServerConfig::forNode(5);
    c.blockSize = blockSize;
    return c;
  }

  // Runs one transfer to its end; the object is a domain holding `value` for an upload.
  void transfer(Service service, std::uint16_t index, std::uint8_t sub, const Bytes& value) {
    // An upload reads `value` back from the object. A download starts with the object empty, so
    // comparing stored() with the sent bytes checks only what the server wrote.
    objects.add(index, sub, DataType::Domain, Access::ReadWrite, isUpload(service) ? value : Bytes{});
    // r.data is copied into `uploaded` because it views the client's own buffer, which a later
    // transfer may reuse.
    const auto done = [this](const SdoResult& r) {
      result = r;
      uploaded.assign(r.data.begin(), r.data.end());
    };
    // `value` is passed as data for every service; startService hands it on only for downloads.
    // Inside this void helper, ASSERT_TRUE returns at once if the client was busy.
    ASSERT_TRUE(startService(client, service, index, sub, value, done));
    // The checks that callers run next read result, so they expect the exchange to have reached
    // its end once settle() returns.
    net.settle();
  }
  // Dereferences the lookup without a check, so call it only for an entry that transfer() or the
  // test itself added.
  Bytes stored(std::uint16_t index, std::uint8_t sub) { return objects.find(index, sub)->value; }

  // The engines and the dictionary are declared before server and client, which the constructor's
  // initializer list depends on.
  LoopbackNetwork net;
  Engine& master = net.addEngine();
  Engine& device = net.addEngine();
  ObjectDictionary objects;
  SdoServer server;
  SdoClient client;
  // Empty until the done callback runs; tests reset it between transfers so that a stale result
  // cannot pass.
  std::optional<SdoResult> result;
  Bytes uploaded;
};

// One expected exchange. Frames are written as COB-ID#bytes: 605 is the client's request to node 5
// (0x600+5), and 585 is the server's reply (0x580+5).
struct Golden {
  const char* name;
  Service service;
  std::uint16_t index;
  std::uint8_t sub;
  Bytes data;  // uploaded or downloaded
  // Given to both client and server through Link.
  std::uint8_t blockSize;
  std::uint8_t switchThreshold;
  Wire wire;
};

// Worked check of the command bytes: 0x43 marks an expedited reply with n=0 unused bytes, so 4
// bytes follow, and 0x4F has n=3, so 1 byte. The download 0x2B has n=2, so 2 bytes, and 0x27 has
// n=1, so 3 bytes. The last upload segment 0x19 is toggle 0x10, plus n=4 shifted to 0x08, plus the
// last-segment bit 1, leaving 3 data bytes. The block end 0xD1 carries n=4 in bits 2 to 4.
TEST(SdoTransfer, EveryServiceFrameByFrame) {
  // clang-format off
  const Golden cases[] = {
      {"expedited upload, 4 bytes", Service::Upload, 0x2000, 1, {0x78, 0x56, 0x34, 0x12}, 127, 0,
       {"605#4000200100000000", "585#4300200178563412"}},
      {"expedited upload, 1 byte", Service::Upload, 0x2001, 0, {0xAB}, 127, 0,
       {"605#4001200000000000", "585#4F012000AB000000"}},
      {"segmented upload", Service::Upload, 0x2002, 0, pattern(10), 127, 0,
       {"605#4002200000000000", "585#410220000A000000", "605#6000000000000000", "585#0001020304050607",
        "605#7000000000000000", "585#1908090A00000000"}},
      {"segmented upload, empty", Service::Upload, 0x2004, 0, {}, 127, 0,
       {"605#4004200000000000", "585#4104200000000000", "605#6000000000000000", "585#0F00000000000000"}},
      {"expedited download, 2 bytes", Service::Download, 0x2003, 0, {0x34, 0x12}, 127, 0,
       {"605#2B03200034120000", "585#6003200000000000"}},
      {"expedited download, 3 bytes", Service::Download, 0x2003, 2, {1, 2, 3}, 127, 0,
       {"605#2703200201020300", "585#6003200200000000"}},
      {"segmented download", Service::Download, 0x2002, 0, pattern(10), 127, 0,
       {"605#210220000A000000", "585#6002200000000000", "605#0001020304050607", "585#2000000000000000",
        "605#1908090A00000000", "585#3000000000000000"}},
      {"segmented download, empty", Service::Download, 0x2004, 0, {}, 127, 0,
       {"605#2104200000000000", "585#6004200000000000", "605#0F00000000000000", "585#2000000000000000"}},
      {"block download", Service::DownloadBlock, 0x2002, 0, pattern(10), 127, 0,
       {"605#C60220000A000000", "585#A40220007F000000", "605#0101020304050607", "605#8208090A00000000",
        "585#A2027F0000000000", "605#D14BCD0000000000", "585#A100000000000000"}},
      {"block download in sub-blocks of two", Service::DownloadBlock, 0x2002, 0, pattern(20), 2, 0,
       {"605#C602200014000000", "585#A402200002000000", "605#0101020304050607", "605#0208090A0B0C0D0E",
        "585#A202020000000000", "605#810F101112131400", "585#A201020000000000", "605#C5D3EA0000000000",
        "585#A100000000000000"}},
      {"block upload", Service::UploadBlock, 0x2002, 0, pattern(10), 127, 0,
       {"605#A40220007F000000", "585#C60220000A000000", "605#A300000000000000", "585#0101020304050607",
        "585#8208090A00000000", "605#A2027F0000000000", "585#D14BCD0000000000", "605#A100000000000000"}},
      {"block upload in sub-blocks of two", Service::UploadBlock, 0x2002, 0, pattern(20), 2, 0,
       {"605#A402200002000000", "585#C602200014000000", "605#A300000000000000", "585#0101020304050607",
        "585#0208090A0B0C0D0E", "605#A202020000000000", "585#810F101112131400", "605#A201020000000000",
        "585#C5D3EA0000000000", "605#A100000000000000"}},
      {"block upload, empty", Service::UploadBlock, 0x2004, 0, {}, 127, 0,
       {"605#A40420007F000000", "585#C604200000000000", "605#A300000000000000", "585#8100000000000000",
        "605#A2017F0000000000", "585#DD00000000000000", "605#A100000000000000"}},
      {"block upload switched to expedited", Service::UploadBlock, 0x2000, 1, {0x78, 0x56, 0x34, 0x12}, 127, 4,
       {"605#A40020017F040000", "585#4300200178563412"}},
      {"block upload switched to segmented", Service::UploadBlock, 0x2002, 0, pattern(10), 127, 10,
       {"605#A40220007F0A0000", "585#410220000A000000", "605#6000000000000000", "585#0001020304050607",
        "605#7000000000000000", "585#1908090A00000000"}},
      {"block upload above the switch threshold", Service::UploadBlock, 0x2002, 0, pattern(10), 127, 9,
       {"605#A40220007F090000", "585#C60220000A000000", "605#A300000000000000", "585#0101020304050607",
        "585#8208090A00000000", "605#A2027F0000000000", "585#D14BCD0000000000", "605#A100000000000000"}},
  };
  // clang-format on
  for (const Golden& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Link per case, so each exchange starts from idle engines and an empty dictionary.
    Link link(c.blockSize, c.switchThreshold);
    link.transfer(c.service, c.index, c.sub, c.data);
    EXPECT_EQ(link.net.wire(), c.wire);
    // Each frame has the peer's next frame coming at once, but a client's last (it ends a block upload).
    const bool clientsLast = c.wire.back().starts_with("605#");
    // Every recorded frame is expected to be awaiting a reply except a trailing 605# frame. The
    // block cases end with 605#A100000000000000, which nothing answers; the expedited ones end
    // with the server's reply.
    EXPECT_EQ(link.net.awaitingReply(), Wire(c.wire.begin(), c.wire.end() - (clientsLast ? 1 : 0)));
    ASSERT_TRUE(link.result.has_value());
    EXPECT_EQ(link.result->abort, SdoAbort::None);
    EXPECT_EQ(link.result->index, c.index);
    EXPECT_EQ(link.result->sub, c.sub);
    // Uploads are judged by the client's copied data, and downloads by what the server stored.
    EXPECT_EQ(isUpload(c.service) ? link.uploaded : link.stored(c.index, c.sub), c.data);
    EXPECT_FALSE(link.client.busy());
    EXPECT_FALSE(link.server.busy());
    // kNever here means neither engine still has a timer pending once the transfer has ended.
    EXPECT_EQ(link.master.nextDeadline(), kNever);
    EXPECT_EQ(link.device.nextDeadline(), kNever);
  }
}

TEST(SdoTransfer, DataOfEverySizeThroughEveryService) {
  const Service services[] = {Service::Upload, Service::Download, Service::UploadBlock, Service::DownloadBlock};
  // Around the expedited limit, the segment size and a full sub-block of 127 segments (889 bytes).
  const std::size_t sizes[] = {0, 1, 3, 4, 5, 6, 7, 8, 13, 14, 15, 888, 889, 890, 4000, 65536};
  // A block size of 1 makes every segment its own sub-block with its own ack, and 5 leaves partial
  // sub-blocks at most sizes. One Link serves every service and size, so each transfer also has to
  // leave both sides ready for the next.
  for (const std::uint8_t blockSize : {std::uint8_t{127}, std::uint8_t{1}, std::uint8_t{5}}) {
    Link link(blockSize);
    // The frames are not compared here, and 65536 bytes would produce thousands of them.
    link.net.setRecording(false);
    for (const Service service : services) {
      for (const std::size_t size : sizes) {
        SCOPED_TRACE(testing::Message() << "service " << static_cast<int>(service) << ", size " << size
                                        << ", block size " << int{blockSize});
        const Bytes data = pattern(size);
        // Without this reset, a failed start would leave the previous iteration's result in place.
        link.result.reset();
        link.transfer(service, 0x3000, 7, data);
        ASSERT_TRUE(link.result.has_value());
        EXPECT_EQ(link.result->abort, SdoAbort::None) << describe(link.result->abort);
        EXPECT_EQ(isUpload(service) ? link.uploaded : link.stored(0x3000, 7), data);
      }
    }
  }
}

// A Done callback starts the next upload from inside itself.
TEST(SdoTransfer, DoneMayStartTheNextTransfer) {
  Link link;
  link.objects.addUnsigned(0x2000, 1, DataType::Unsigned32, Access::ReadWrite, 0x12345678);
  std::vector<std::uint32_t> values;
  // `next` captures itself by reference. This stays valid because `next` lives until the test
  // returns.
  SdoClient::Done next = [&](const SdoResult& r) {
    ASSERT_TRUE(r.ok());
    // Little-endian reassembly: bytes 78 56 34 12 give 0x12345678.
    values.push_back(static_cast<std::uint32_t>(r.data[0] | r.data[1] << 8 | r.data[2] << 16 | r.data[3] << 24));
    // Stops after three uploads, so settle() has an end.
    if (values.size() < 3) {
      EXPECT_TRUE(link.client.upload(0x2000, 1, next));
    }
  };
  ASSERT_TRUE(link.client.upload(0x2000, 1, next));
  // The count of exactly three later also shows that this rejected start produced no value through
  // `next`.
  EXPECT_FALSE(link.client.upload(0x2000, 1, next));  // one transfer at a time
  link.net.settle();
  EXPECT_EQ(values, (std::vector<std::uint32_t>{0x12345678, 0x12345678, 0x12345678}));
}

TEST(SdoTransfer, DownloadOfTheDataJustUploaded) {
  Link link;
  link.objects.add(0x2002, 0, DataType::Domain, Access::ReadWrite, pattern(30));
  link.objects.add(0x2003, 0, DataType::Domain, Access::ReadWrite, {});
  // Starts as General, so the test fails if the download's callback never runs.
  SdoAbort downloaded = SdoAbort::General;
  // The download reads its source from the very buffer it then fills, which checks that the client
  // does not clobber data it has yet to send.
  ASSERT_TRUE(link.client.upload(0x2002, 0, [&](const SdoResult& r) {
    ASSERT_TRUE(r.ok());
    // r.data views the client's own buffer, which the download reuses.
    link.client.download(0x2003, 0, r.data, [&](const SdoResult& w) { downloaded = w.abort; });
  }));
  link.net.settle();
  EXPECT_EQ(downloaded, SdoAbort::None);
  EXPECT_EQ(link.stored(0x2003, 0), pattern(30));
}

// Drops the first frame equal to `frame` on the wire.
LoopbackNetwork::WireFilter dropOnce(std::string frame) {
  // Returning true lets a frame through. The mutable `dropped` flag means only the first match is
  // dropped, so an identical resend passes; for example, 605#0101020304050607 is lost once and
  // then delivered.
  return [frame = std::move(frame), dropped = false](const can::Frame& f) mutable {
    if (dropped || f.toString() != frame) return true;
    dropped = true;
    return false;
  };
}

// A block transfer of 0x2002 with one frame lost on the wire, and the frames that remain.
struct LostFrameCase {
  const char* name;
  Service service;
  std::string lost;
  Wire wire;  // without the lost frame
};

// Trace of "download, segment 2": 20 bytes make 3 segments of 7. The server gets seq 1 and the
// last seq 3 (0x83), so it acks with ackseq 1 (A2 01 7F). The client resends the rest renumbered
// from 1, as 0x01 and then 0x82, and the ack A2 02 7F closes the sub-block.
TEST(SdoTransfer, LostBlockSegmentIsAcknowledgedAndResent) {
  // clang-format off
  const LostFrameCase cases[] = {
      {"download, segment 2", Service::DownloadBlock, "605#0208090A0B0C0D0E",
       {"605#C602200014000000", "585#A40220007F000000", "605#0101020304050607", "605#830F101112131400",
        "585#A2017F0000000000", "605#0108090A0B0C0D0E", "605#820F101112131400", "585#A2027F0000000000",
        "605#C5D3EA0000000000", "585#A100000000000000"}},
      {"upload, segment 2", Service::UploadBlock, "585#0208090A0B0C0D0E",
       {"605#A40220007F000000", "585#C602200014000000", "605#A300000000000000", "585#0101020304050607",
        "585#830F101112131400", "605#A2017F0000000000", "585#0108090A0B0C0D0E", "585#820F101112131400",
        "605#A2027F0000000000", "585#C5D3EA0000000000", "605#A100000000000000"}},
      // Nothing in sequence: acknowledged with ackseq 0, the whole sub-block is sent again.
      {"download, segment 1", Service::DownloadBlock, "605#0101020304050607",
       {"605#C602200014000000", "585#A40220007F000000", "605#0208090A0B0C0D0E", "605#830F101112131400",
        "585#A2007F0000000000", "605#0101020304050607", "605#0208090A0B0C0D0E", "605#830F101112131400",
        "585#A2037F0000000000", "605#C5D3EA0000000000", "585#A100000000000000"}},
      {"upload, segment 1", Service::UploadBlock, "585#0101020304050607",
       {"605#A40220007F000000", "585#C602200014000000", "605#A300000000000000", "585#0208090A0B0C0D0E",
        "585#830F101112131400", "605#A2007F0000000000", "585#0101020304050607", "585#0208090A0B0C0D0E",
        "585#830F101112131400", "605#A2037F0000000000", "585#C5D3EA0000000000", "605#A100000000000000"}},
  };
  // clang-format on
  for (const LostFrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Link link;
    // The filter stays in place for the whole transfer, but dropOnce removes only one frame.
    link.net.setFilter(dropOnce(c.lost));
    link.transfer(c.service, 0x2002, 0, pattern(20));
    EXPECT_EQ(link.net.wire(), c.wire);
    ASSERT_TRUE(link.result.has_value());
    EXPECT_EQ(link.result->abort, SdoAbort::None);
    EXPECT_EQ(isUpload(c.service) ? link.uploaded : link.stored(0x2002, 0), pattern(20));
  }
}

// Only an ack makes the sender go on: when it is lost both sides wait for each other, and both
// abort with SDO protocol timed out (0x05040000) one timeout after the sub-block.
TEST(SdoTransfer, LostBlockAckEndsTheTransferOnBothSidesByTimeout) {
  // clang-format off
  const LostFrameCase cases[] = {
      {"download", Service::DownloadBlock, "585#A2037F0000000000",
       {"605#C602200014000000", "585#A40220007F000000", "605#0101020304050607", "605#0208090A0B0C0D0E",
        "605#830F101112131400", "605#8002200000000405", "585#8002200000000405"}},
      {"upload", Service::UploadBlock, "605#A2037F0000000000",
       {"605#A40220007F000000", "585#C602200014000000", "605#A300000000000000", "585#0101020304050607",
        "585#0208090A0B0C0D0E", "585#830F101112131400", "605#8002200000000405", "585#8002200000000405"}},
  };
  // clang-format on
  for (const LostFrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Link link;
    link.net.setFilter(dropOnce(c.lost));
    link.transfer(c.service, 0x2002, 0, pattern(20));
    // Advances time so both sides' timers fire. The expected wire ends with two abort frames, 80
    // 02 20 00 and then code 0x05040000 little-endian, first from the client and then from the
    // server.
    link.net.runFor(std::chrono::seconds(1));
    EXPECT_EQ(link.net.wire(), c.wire);
    ASSERT_TRUE(link.result.has_value());
    EXPECT_EQ(link.result->abort, SdoAbort::Timeout);
    // The client reports its own timeout, not the server's abort frame.
    EXPECT_FALSE(link.result->abortedByPeer);
    EXPECT_FALSE(link.client.busy());
    EXPECT_FALSE(link.server.busy());
    // Nothing is delivered: the upload copy stays empty and the downloaded object keeps its empty
    // start.
    EXPECT_EQ(isUpload(c.service) ? link.uploaded : link.stored(0x2002, 0), Bytes{});
  }
}

TEST(SdoTransfer, LostSegmentsDeepInALargeBlockTransfer) {
  for (const Service service : {Service::DownloadBlock, Service::UploadBlock}) {
    Link link;
    link.net.setRecording(false);
    // Segment 50 of every sub-block is lost, so each is acknowledged up to 49 and its tail resent.
    const std::uint16_t sender = service == Service::DownloadBlock ? 0x605 : 0x585;
    // Passes every frame from the receiver, and every sender frame whose first byte is not 50.
    // That byte is the sequence number of a block segment, so segment 50 of each sub-block is
    // lost.
    link.net.setFilter([sender](const can::Frame& f) { return f.id() != sender || f[0] != 50; });
    // 20000 bytes at 7 per segment make 2858 segments: 22 full sub-blocks of 127 and a last one of
    // 64. Each therefore reaches segment 50, and a resent tail renumbered from 1 that is longer
    // than 49 segments loses its own 50th as well.
    const Bytes data = pattern(20000);
    link.transfer(service, 0x2002, 0, data);
    ASSERT_TRUE(link.result.has_value());
    EXPECT_EQ(link.result->abort, SdoAbort::None);
    EXPECT_EQ(service == Service::UploadBlock ? link.uploaded : link.stored(0x2002, 0), data);
  }
}

}  // namespace
}  // namespace ostrel::canopen
