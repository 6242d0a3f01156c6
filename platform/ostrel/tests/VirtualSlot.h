#pragma once
// Slot 0 of the library in virtual time, with devices of ours on peer engines of its wire, used
// through the C operations only (and Testing.h to let time pass). The wire can be recorded in
// candump notation.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canopen/NmtSlave.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/SdoServer.h"
#include "canopen/Tpdo.h"
#include "ostrel/Ostrel.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/WireTap.h"

namespace ostrel::library::test {

using namespace std::chrono_literals;

constexpr std::uint8_t kSlot = 0;
constexpr std::uint8_t kMode = 1;
constexpr std::uint8_t kNode = 3;
constexpr std::uint8_t kFastest = 7;  // 1 Mbit/s
constexpr std::uint16_t kOk = toCode(ResultCode::Ok);

// The device's name, 0x1008: a segmented upload of 30 bytes.
constexpr std::string_view kDeviceName = "Ostrel test device of 30 bytes";
static_assert(kDeviceName.size() == 30);

// A device of ours: NMT slave (heartbeat as the master asks in 0x1017), SDO server over 0x1000,
// 0x1005 (0x40000080), 0x1008, 0x1017, a 60-byte 0x2000 and 0x6000 sub 1 (0x5A); TPDO 1 on
// 0x180 + node maps 0x6000 sub 1 and answers remote requests.
struct PeerDevice {
  PeerDevice(canopen::Engine& engine, std::uint8_t nodeId);
  canopen::ObjectDictionary od;
  canopen::NmtSlave slave;
  canopen::SdoServer server;
  canopen::Tpdo tpdo;
};

// A file name in the temporary folder that no other test or process uses.
std::filesystem::path testFilePath(const char* extension);

class VirtualSlot : public ::testing::Test {
 protected:
  VirtualSlot();
  // Devices and the recorder leave, then every slot shuts down.
  ~VirtualSlot() override;

  std::uint16_t start(std::uint8_t ownNodeId = 0) {
    return Ostrel_MasterInit(kSlot, port_, ownNodeId, kFastest, kMode);
  }
  PeerDevice& addDevice(std::uint8_t nodeId);
  // A bare engine on the wire, for frames and clients of the test's own.
  canopen::Engine& peer();
  void send(const char* candump);
  void run(canopen::Micros span);
  canopen::Micros now();
  // From now on, every frame on the wire is kept for takeWire().
  void recordWire();
  std::vector<std::string> takeWire();

  std::int32_t port_ = -1;

 private:
  std::vector<std::unique_ptr<PeerDevice>> devices_;
  std::unique_ptr<WireTap> recorder_;
  std::vector<std::string> wire_;
  canopen::Engine* peer_ = nullptr;
};

}  // namespace ostrel::library::test
