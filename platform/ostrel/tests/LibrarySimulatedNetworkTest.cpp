// A slot on the simulated network, in virtual time: its CiA 401 devices answer the master, a
// plant master drives them while the slot listens, and a remote master exercises the module when
// it is a device itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/Testing.h"

namespace ostrel::library {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kSlot = 2;
constexpr std::uint8_t kMode = 1;
// Bit-rate code passed to Ostrel_MasterInit, named for 125 kbit/s.
constexpr std::uint8_t k125kbit = 3;
constexpr std::uint16_t kOk = OSTREL_OK;

class SimulatedNetworkSlot : public ::testing::Test {
 protected:
  // Virtual time is switched on before the port is opened. The destructor undoes this in reverse:
  // shutdown, close, then real time again.
  SimulatedNetworkSlot() {
    testing::useVirtualTime(true);
    port_ = uart_Open("");
  }
  ~SimulatedNetworkSlot() override {
    Ostrel_MasterShutdown(kSlot);
    uart_Close(port_);
    testing::useVirtualTime(false);
  }
  // ownNodeId 0 starts the slot as a master. A nonzero id makes the slot a device with that
  // node-id, as the remote-master test shows.
  std::uint16_t start(std::uint8_t ownNodeId = 0) {
    return Ostrel_MasterInit(kSlot, port_, ownNodeId, k125kbit, kMode);
  }

  std::int32_t port_ = -1;
};

TEST_F(SimulatedNetworkSlot, ItsDevicesAnswerAndSendTheirInputs) {
  ASSERT_EQ(start(), kOk);
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, 1, 1, 1, 200, kMode), kOk);
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX]{};
  ASSERT_EQ(Ostrel_SdoRead(kSlot, 1, 0x1008, 0, &length, data, kMode), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "Ostrel IO 401 16DI 16DO 12AI 12AO");
  // Two virtual seconds let device 1's heartbeats report state 0x05 and its TPDO 0x181 deliver two
  // bytes of digital inputs.
  testing::advance(2s);
  std::uint8_t state = 0;
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, 1, &state, kMode), kOk);
  EXPECT_EQ(state, 0x05);
  std::uint8_t ready = 0, pdoLength = 0, pdo[OSTREL_PDO_MAX]{};
  EXPECT_EQ(Ostrel_PdoRead(kSlot, 0x181, &ready, &pdoLength, pdo, kMode), kOk);  // digital inputs
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(pdoLength, 2);
}

TEST_F(SimulatedNetworkSlot, WhileTheSlotListensAPlantMasterDrivesTheDevices) {
  ASSERT_EQ(start(), kOk);
  // In listen mode the slot only watches. The plant master brings node 4 to 0x05 and sends its
  // outputs on 0x204, which the slot reads once the PDO is installed.
  ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, 4, 2, 1, 200, kMode), kOk);
  testing::advance(1500ms);
  std::uint8_t state = 0;
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, 4, &state, kMode), kOk);
  EXPECT_EQ(state, 0x05);
  const std::uint32_t outputs[]{0x62000108, 0x62000208};
  ASSERT_EQ(Ostrel_PdoInstall(kSlot, 4, 0x204, 0, 1, 255, 0, 2, outputs, kMode), kOk);
  testing::advance(1s);
  std::uint8_t ready = 0, length = 0, data[OSTREL_PDO_MAX]{};
  EXPECT_EQ(Ostrel_PdoRead(kSlot, 0x204, &ready, &length, data, kMode), kOk);  // the plant's outputs
  EXPECT_EQ(length, 2);
}

TEST_F(SimulatedNetworkSlot, WithoutItsDevicesDescriptionTheSlotDoesNotStart) {
  // With no devices description the start fails with BusUnavailable. Once the variable is unset
  // the same slot starts, so the failed start left nothing behind.
  setenv("OSTREL_SHARE_DIR", "/nonexistent", 1);
  EXPECT_EQ(start(), toCode(ResultCode::BusUnavailable));
  unsetenv("OSTREL_SHARE_DIR");
  EXPECT_EQ(start(), kOk);
}

// Global, because the handler installed by Ostrel_SdoReadIsrInstall is a plain function with no
// context argument.
std::vector<std::uint16_t> readsHandled;

void recordRead() {
  std::uint8_t slot = 0, sub = 0;
  std::uint16_t index = 0;
  // When no request is pending the handler does nothing. Otherwise it answers whatever was asked
  // with the one byte 0x5A.
  if (Ostrel_SdoReadRequestGet(&slot, &index, &sub) != kOk) return;
  readsHandled.push_back(index);
  const std::uint8_t answer = 0x5A;
  Ostrel_SdoReply(slot, 0, index, sub, 1, &answer);
}

TEST_F(SimulatedNetworkSlot, AModuleThatIsADeviceIsExercisedByARemoteMaster) {
  constexpr std::uint8_t kOwn = 2;  // the simulated device 2 stays off the bus
  readsHandled.clear();
  ASSERT_EQ(start(kOwn), kOk);
  ASSERT_EQ(Ostrel_SdoReadIsrInstall(kSlot, recordRead), kOk);
  // Within 2.5 virtual seconds the remote master must have read from the module at least twice,
  // and only index 0x6000.
  testing::advance(2500ms);
  EXPECT_GE(readsHandled.size(), 2u);
  for (const std::uint16_t index : readsHandled) EXPECT_EQ(index, 0x6000);
  // Adding its own node-id as a node fails, because no other device answers on that id.
  EXPECT_EQ(Ostrel_NodeAdd(kSlot, kOwn, 1, 1, 200, kMode), toCode(ResultCode::NodeNotAnswering));
}

}  // namespace
}  // namespace ostrel::library
