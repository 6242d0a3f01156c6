// A listen-only master on a live network: every service that would transmit stays silent,
// and everything the network sends is still processed.
#include <gtest/gtest.h>

#include "canopen/EmcyConsumer.h"
#include "canopen/NmtMaster.h"
#include "canopen/NodeSupervisor.h"
#include "canopen/Rpdo.h"
#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"
#include "canopen/SyncProducer.h"
#include "canopen/Tpdo.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::LoopbackNetwork;

using namespace std::chrono_literals;

TEST(ListenOnlyTest, TransmitsNothingAndStillHearsEverything) {
  LoopbackNetwork net;
  Engine& listener = net.addEngine();
  listener.setListenOnly(true);

  ObjectDictionary od;
  od.addUnsigned(0x6000, 1, DataType::Unsigned8, Access::ReadWrite, 0, true);
  od.addUnsigned(0x6000, 2, DataType::Unsigned8, Access::ReadWrite, 0, true);
  PdoConfig tpdoConfig;
  tpdoConfig.cobId = 0x181;
  tpdoConfig.eventTimer_ms = 10;
  tpdoConfig.mapping = {{0x6000, 1, 8}};
  PdoConfig rpdoConfig = tpdoConfig;
  rpdoConfig.cobId = 0x185;
  rpdoConfig.mapping = {{0x6000, 1, 8}, {0x6000, 2, 8}};

  // Every service of the master that would speak on its own.
  NmtMaster nmt(listener);
  SdoClient client(listener, SdoClientConfig::forNode(5));
  SdoServer server(listener, od, SdoServerConfig::forNode(1));
  SyncProducer sync(listener, {.period = 10ms});
  Tpdo tpdo(listener, od, tpdoConfig);
  NodeSupervisor guarded(listener, 7);
  guarded.superviseGuarding(10ms, 2);
  // And what it should still hear.
  NodeSupervisor heartbeat(listener, 5);
  heartbeat.superviseHeartbeat(100ms);
  Rpdo rpdo(listener, od, rpdoConfig);
  std::vector<EmcyMessage> emcys;
  EmcyConsumer emcy(listener, [&](const EmcyMessage& m) { emcys.push_back(m); });
  emcy.watch(0x085, 5);

  EXPECT_FALSE(nmt.command(NmtCommand::Start, 0));
  SdoResult result;
  client.upload(0x1000, 0, [&](const SdoResult& r) { result = r; });
  EXPECT_EQ(result.abort, SdoAbort::LocalControl);
  EXPECT_EQ(sync.start(), SyncProducer::Error::None);
  tpdo.trigger();
  for (const char* text : {"705#7F", "705#05", "185#1122", "085#1032010000000000", "601#4000100000000000", "181#R"})
    net.inject(*can::Frame::parse(text));
  net.runFor(1s);

  // Only the injected frames crossed the wire.
  EXPECT_EQ(net.wire(), (std::vector<std::string>{"705#7F", "705#05", "185#1122", "085#1032010000000000",
                                                  "601#4000100000000000", "181#R"}));
  EXPECT_GT(listener.counters().suppressed, 100u);
  EXPECT_EQ(heartbeat.state(), NmtState::Operational);
  EXPECT_TRUE(heartbeat.lost());  // silent for 1 s after its last heartbeat
  EXPECT_EQ(od.getUnsigned(0x6000, 1), 0x11u);
  EXPECT_EQ(od.getUnsigned(0x6000, 2), 0x22u);
  ASSERT_EQ(emcys.size(), 1u);
  EXPECT_EQ(emcys[0].errorCode, 0x3210);
}

}  // namespace
}  // namespace ostrel::canopen
