// The engine on the bit-timed simulated bus in virtual time: transfers take exactly the wire
// time the bit rate gives, and a node that leaves the bus is noticed by its timeouts.
#include <gtest/gtest.h>

#include "canopen/NmtSlave.h"
#include "canopen/NodeSupervisor.h"
#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"
#include "runtime/VirtualBusNetwork.h"

namespace ostrel::canopen {
namespace {

using runtime::VirtualBusNetwork;

using namespace std::chrono_literals;

struct Rig {
  explicit Rig(std::uint32_t bitrate) : bus({.bitrate_bps = bitrate, .clock = can::SimulatedBus::Clock::Virtual}) {
    const std::string_view name = "a 25-byte device name....";
    od.add(0x1008, 0, DataType::VisibleString, Access::Const,
           {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    bus.setFaultHook([this](const can::Frame& f) {
      onWire += can::frameTime(f, bus.options().bitrate_bps);
      return can::WireFault::pass();
    });
  }
  can::SimulatedBus bus;
  VirtualBusNetwork net{bus};
  Engine& master = net.engine(net.addEngine());
  Engine& device = net.engine(net.addEngine());
  ObjectDictionary od;
  SdoServer server{device, od, SdoServerConfig::forNode(3)};
  SdoClient client{master, SdoClientConfig::forNode(3)};
  can::WireDuration onWire{0};
};

TEST(VirtualBusNetworkTest, SegmentedUploadTakesTheWireTimeOfItsFrames) {
  for (const std::uint32_t bitrate : {10'000u, 125'000u, 1'000'000u}) {
    Rig rig(bitrate);
    std::optional<Micros> doneAt;
    std::string value;
    rig.client.upload(0x1008, 0, [&](const SdoResult& r) {
      ASSERT_TRUE(r.ok());
      value.assign(r.data.begin(), r.data.end());
      doneAt = rig.net.now();
    });
    rig.net.runFor(10s);
    ASSERT_TRUE(doneAt) << bitrate;
    EXPECT_EQ(value, "a 25-byte device name....");
    // 10 frames of about 130 bits: 130 ms at 10 kbit/s, 1.3 ms at 1 Mbit/s.
    EXPECT_NEAR(static_cast<double>(doneAt->count()),
                static_cast<double>(std::chrono::ceil<Micros>(rig.onWire).count()), 1.0)
        << bitrate;
    EXPECT_GT(rig.onWire, can::WireDuration{std::int64_t{1'000'000'000'000} / bitrate});  // 10 frames of over 100 bits
  }
}

TEST(VirtualBusNetworkTest, RunningUntilDoneStopsAtTheCompletingEvent) {
  Rig rig(125'000);
  std::optional<SdoResult> result;
  rig.client.upload(0x1008, 0, [&](const SdoResult& r) { result = r; });
  ASSERT_TRUE(rig.net.runUntil([&] { return result.has_value(); }, 10s));
  EXPECT_TRUE(result->ok());
  EXPECT_EQ(rig.net.now(), std::chrono::ceil<Micros>(rig.onWire));

  // An object the server does not have is aborted at once; with nothing left to happen, a
  // wait for anything else ends without running to its limit.
  result.reset();
  rig.client.upload(0x1009, 0, [&](const SdoResult& r) { result = r; });
  ASSERT_TRUE(rig.net.runUntil([&] { return result.has_value(); }, 10s));
  EXPECT_EQ(result->abort, SdoAbort::NoObject);
  const Micros settled = rig.net.now();
  EXPECT_FALSE(rig.net.runUntil([] { return false; }, 10s));
  EXPECT_EQ(rig.net.now(), settled);
}

TEST(VirtualBusNetworkTest, ANodeOffTheBusTimesOutAndIsReportedLost) {
  Rig rig(125'000);
  NmtSlave slave(rig.device, 3);
  slave.setHeartbeatPeriod(100);
  slave.boot();
  NodeSupervisor supervisor(rig.master, 3);
  supervisor.superviseHeartbeat(250ms);
  rig.net.runFor(1s);
  EXPECT_FALSE(supervisor.lost());

  rig.net.endpoint(1).setState(can::BusState::BusOff);
  SdoResult result;
  rig.client.upload(0x1008, 0, [&](const SdoResult& r) { result = r; });
  rig.net.runFor(2s);
  EXPECT_TRUE(supervisor.lost());
  EXPECT_EQ(result.abort, SdoAbort::Timeout);
  EXPECT_FALSE(result.abortedByPeer);
}

}  // namespace
}  // namespace ostrel::canopen
