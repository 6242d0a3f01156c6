// The remote master against a small device of ours (SDO server, TPDO1, RPDO1 on the engine's own
// services): what goes on the wire, what lands in the device, and what the hook reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "canopen/Rpdo.h"
#include "canopen/SdoServer.h"
#include "canopen/Tpdo.h"
#include "runtime/LoopbackNetwork.h"
#include "sim/RemoteMaster.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;
using canopen::Access;
using canopen::DataType;
using Frames = std::vector<std::string>;

constexpr std::uint8_t kNode = 0x0A;

canopen::ObjectDictionary dictionary(bool withOutputs) {
  canopen::ObjectDictionary od;
  od.addUnsigned(0x6000, 1, DataType::Unsigned8, Access::ReadOnly, 0x5A, true);
  if (withOutputs) od.addUnsigned(0x6200, 1, DataType::Unsigned8, Access::ReadWrite, 0, true);
  return od;
}

canopen::PdoConfig pdo(std::uint32_t cobId, std::uint16_t index) {
  canopen::PdoConfig c;
  c.cobId = cobId;
  c.transmissionType = 255;
  c.mapping = {{index, 1, 8}};
  return c;
}

// Node 0x0A: inputs 0x6000 sub 1 = 0x5A, outputs 0x6200 sub 1 (when it has them).
struct SmallDevice {
  SmallDevice(canopen::Engine& engine, bool withOutputs, std::uint32_t tpdoCobId)
      : od(dictionary(withOutputs)),
        server(engine, od, canopen::SdoServerConfig::forNode(kNode)),
        tpdo(engine, od, pdo(tpdoCobId, 0x6000)),
        rpdo(engine, od, pdo(0x20A, 0x6200)) {}
  canopen::ObjectDictionary od;
  canopen::SdoServer server;
  canopen::Tpdo tpdo;
  canopen::Rpdo rpdo;
};

struct RemoteMasterTest : ::testing::Test {
  // Each result as "<ms> ms <description>".
  RemoteMaster::ResultHook record() {
    return [this](const RemoteResult& r) {
      told.push_back(std::to_string(r.at.count() / 1000) + " ms " + describe(r, kNode));
    };
  }

  runtime::LoopbackNetwork net;
  canopen::Engine& deviceEngine = net.addEngine();
  canopen::Engine& masterEngine = net.addEngine();
  std::vector<std::string> told;
};

TEST_F(RemoteMasterTest, RequestsReachTheDeviceAndAnswersAreReported) {
  SmallDevice device(deviceEngine, true, 0x18A);
  RemoteMaster remote(masterEngine, {kNode, 100ms, 130ms, 140ms, 250ms, 20ms, 1, 1}, record());
  remote.start();

  net.runUntil(100ms);
  EXPECT_EQ(net.takeWire(), (Frames{"60A#4000600100000000", "58A#4F0060015A000000"}));
  net.runUntil(130ms);
  EXPECT_EQ(net.takeWire(), (Frames{"60A#2F00620101000000", "58A#6000620100000000"}));
  net.runUntil(140ms);
  EXPECT_EQ(net.takeWire(), Frames{"20A#01"});
  net.runUntil(250ms);
  EXPECT_EQ(net.takeWire(), (Frames{"60A#4000600100000000", "58A#4F0060015A000000", "18A#R1", "18A#5A"}));
  device.tpdo.trigger();  // a TPDO nobody asked for answers no request
  net.runUntil(270ms);
  EXPECT_EQ(device.od.getUnsigned(0x6200, 1), 0x02u) << "the second SDO write";

  EXPECT_EQ(told, (std::vector<std::string>{
                      "100 ms SDO read 0x6000 sub 1 = 5A",
                      "130 ms SDO write 0x6200 sub 1 = 01",
                      "140 ms RPDO 0x20A sent 01",
                      "200 ms SDO read 0x6000 sub 1 = 5A",
                      "250 ms RTR 0x18A answered 5A",
                      "260 ms SDO write 0x6200 sub 1 = 02",
                  }));
}

TEST_F(RemoteMasterTest, RefusalsAndSilenceAreReportedAndRequestsDueTogetherAllRun) {
  SmallDevice device(deviceEngine, false, 0x4000018A);  // no outputs; TPDO1 refuses RTR
  RemoteMaster remote(masterEngine, {kNode, 100ms, 100ms, 0ms, 100ms, 20ms, 1, 1}, record());
  remote.start();
  net.runUntil(150ms);

  std::sort(told.begin(), told.end());  // the two SDO requests fall due at the same time, in either order
  EXPECT_EQ(told,
            (std::vector<std::string>{
                "100 ms SDO read 0x6000 sub 1 = 5A",
                "100 ms SDO write 0x6200 sub 1 failed: object does not exist in the object dictionary (0x06020000)",
                "120 ms RTR 0x18A: no answer",
            }));
}

}  // namespace
}  // namespace ostrel::sim
