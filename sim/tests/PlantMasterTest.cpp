// The plant master against two simulated I/O devices: NMT start, SYNC, and RPDOs in the CiA 401
// default layout (RPDO1 two bytes of digital outputs, RPDO2 four INTEGER16 analog outputs).
#include <gtest/gtest.h>

#include "sim/PlantMaster.h"
#include "sim/tests/IoDeviceFixture.h"
#include "sim/tests/WireFilter.h"

namespace ostrel::sim {
namespace {

using namespace std::chrono_literals;
using canopen::NmtState;
using Frames = std::vector<std::string>;

class PlantMasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::uint8_t node : {std::uint8_t{5}, std::uint8_t{6}}) {
      SimulatedIoDevice::Loaded loaded = SimulatedIoDevice::load(net.addEngine(), node, kIo401Eds);
      ASSERT_NE(loaded.device, nullptr) << loaded.error.message;
      devices.push_back(std::move(loaded.device));
      devices.back()->boot();
    }
    net.runUntil(5ms);
    net.takeWire();
  }
  void inject(const char* candump) {
    net.inject(*can::Frame::parse(candump));
    net.settle();
  }

  runtime::LoopbackNetwork net;
  // SYNC every 50 ms and outputs every 120 ms from 5 ms: the two grids meet only at 605 ms.
  PlantMaster plant{net.addEngine(), {{5, 6}, 50ms, 120ms}};
  std::vector<std::unique_ptr<SimulatedIoDevice>> devices;
};

TEST_F(PlantMasterTest, StartsTheDevicesProducesSyncAndDrivesTheirOutputs) {
  plant.start();
  net.settle();
  EXPECT_EQ(takeFramesOn(net, {"000"}), (Frames{"000#0105", "000#0106"}));
  for (const auto& d : devices) EXPECT_EQ(d->state(), NmtState::Operational) << int{d->nodeId()};

  net.runUntil(124ms);
  EXPECT_EQ(takeFramesOn(net, {"080", "20", "30"}), (Frames{"080#", "080#", "080#"})) << "SYNC at 5, 55 and 105 ms";

  // Write 0: digital output 1, analog outputs 0x0000, 0x0800, 0x1000, 0x1800.
  net.runUntil(125ms);
  EXPECT_EQ(takeFramesOn(net, {"20", "30"}),
            (Frames{"205#0100", "305#0000000800100018", "206#0100", "306#0000000800100018"}));
  EXPECT_EQ(devices[0]->channels().digitalOutputs(), 0x0001u) << "RPDO1 acts on arrival";
  EXPECT_EQ(devices[1]->channels().analogOutput(2), 0) << "RPDO2 waits for the SYNC";
  net.runUntil(155ms);
  EXPECT_EQ(devices[1]->channels().analogOutput(2), 0x0800);

  // Write 1: the walking bit and the sawtooths one step on.
  net.runUntil(245ms);
  EXPECT_EQ(takeFramesOn(net, {"205", "305"}), (Frames{"205#0200", "305#0001000900110019"}));
  EXPECT_EQ(plant.outputWrites(), 2u);
}

TEST_F(PlantMasterTest, StartsADeviceAgainWhenItBootsUntilStopped) {
  plant.start();
  net.settle();
  inject("000#8105");  // another master resets node 5
  EXPECT_EQ(takeFramesOn(net, {"000", "705"}), (Frames{"000#0105", "000#0106", "000#8105", "705#00", "000#0105"}));
  EXPECT_EQ(devices[0]->state(), NmtState::Operational);

  plant.stop();
  inject("000#8105");
  net.runFor(1s);
  EXPECT_EQ(takeFramesOn(net, {"000", "080", "205"}), Frames{"000#8105"}) << "no start, SYNC or RPDO after stop()";
  EXPECT_EQ(devices[0]->state(), NmtState::PreOperational);
}

}  // namespace
}  // namespace ostrel::sim
