/*
 * Runs slot 0 in virtual time against test-made peer devices, each on its own engine of the slot's
 * virtual network. The constructor switches on virtual time, turns off the library's own simulated
 * devices and opens a port; the destructor drops devices and recorder before shutting down slots 0
 * to 7, then restores both switches. Devices share one fixed dictionary and a TPDO 1, and a wire
 * tap keeps frames as candump text.
 */
#include "platform/ostrel/tests/VirtualSlot.h"

#include <unistd.h>

#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "platform/ostrel/Testing.h"

namespace ostrel::library::test {

using canopen::Access;
using canopen::DataType;

namespace {

// Both 0x1008 (30 bytes) and 0x2000 (60 bytes) exceed the 4 bytes of an expedited SDO transfer, so
// reading either needs a segmented upload.
canopen::ObjectDictionary deviceDictionary() {
  canopen::ObjectDictionary od;
  od.addUnsigned(0x1000, 0, DataType::Unsigned32, Access::ReadOnly, 0x000F0191);
  od.addUnsigned(0x1005, 0, DataType::Unsigned32, Access::ReadWrite, 0x40000080);
  od.add(0x1008, 0, DataType::VisibleString, Access::ReadOnly,
         std::span(reinterpret_cast<const std::uint8_t*>(kDeviceName.data()), kDeviceName.size()));
  od.addUnsigned(0x1017, 0, DataType::Unsigned16, Access::ReadWrite, 0);
  od.add(0x2000, 0, DataType::OctetString, Access::ReadOnly, std::vector<std::uint8_t>(60, 0x77));
  od.addUnsigned(0x6000, 1, DataType::Unsigned8, Access::ReadOnly, 0x5A, true);
  return od;
}

// The default COB-ID is 0x180 + node, e.g. 0x183 for node 3; one 8-bit entry maps 0x6000 sub 1.
canopen::PdoConfig tpdo1(std::uint8_t nodeId) {
  return {.cobId = canopen::defaultTpdoCobId(1, nodeId), .transmissionType = 0xFF, .mapping = {{0x6000, 1, 8}}};
}

// Throws instead of returning a null reference when slot 0 has no virtual network.
runtime::VirtualBusNetwork& network() {
  runtime::VirtualBusNetwork* r = simulatedNetwork(kSlot).virtualNetwork;
  if (r == nullptr) throw std::logic_error("slot 0 does not run in virtual time");
  return *r;
}

}  // namespace

// The process ID and the running test's name keep the path apart from other processes and tests;
// it must be called inside a running test.
std::filesystem::path testFilePath(const char* extension) {
  return std::filesystem::temp_directory_path() /
         ("ostrel-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + extension);
}

PeerDevice::PeerDevice(canopen::Engine& engine, std::uint8_t nodeId)
    : od(deviceDictionary()),
      slave(engine, nodeId),
      server(engine, od, canopen::SdoServerConfig::forNode(nodeId)),
      tpdo(engine, od, tpdo1(nodeId)) {
  // The two bytes are little-endian milliseconds, e.g. E8 03 gives a heartbeat every 1000 ms.
  od.setWriteHook(0x1017, [this](std::uint8_t, std::span<const std::uint8_t> data) {
    slave.setHeartbeatPeriod(static_cast<std::uint16_t>(data[0] | data[1] << 8));
    return canopen::SdoAbort::None;
  });
  slave.boot();
}

VirtualSlot::VirtualSlot() {
  testing::useVirtualTime(true);
  testing::useSimulatedDevices(false);  // the tests bring their own devices
  port_ = uart_Open("");
}

VirtualSlot::~VirtualSlot() {
  devices_.clear();
  recorder_.reset();
  for (std::uint8_t slot = 0; slot < 8; ++slot) Ostrel_MasterShutdown(slot);
  uart_Close(port_);
  testing::useVirtualTime(false);
  testing::useSimulatedDevices(true);
}

// Each device sits behind a unique_ptr, so the returned reference survives later additions.
PeerDevice& VirtualSlot::addDevice(std::uint8_t nodeId) {
  devices_.push_back(std::make_unique<PeerDevice>(network().engine(network().addEngine()), nodeId));
  run(10ms);  // its boot-up
  return *devices_.back();
}

// Made on first use, then the same engine is reused.
canopen::Engine& VirtualSlot::peer() {
  if (peer_ == nullptr) peer_ = &network().engine(network().addEngine());
  return *peer_;
}

void VirtualSlot::send(const char* candump) {
  const auto frame = can::Frame::parse(candump);
  ASSERT_TRUE(frame) << candump;
  peer().send(*frame);
}

void VirtualSlot::run(canopen::Micros span) { testing::advance(span); }

canopen::Micros VirtualSlot::now() { return network().now(); }

void VirtualSlot::recordWire() {
  recorder_ = std::make_unique<WireTap>(
      network(), [this](const can::Frame& f, canopen::Micros) { wire_.push_back(f.toString()); });
}

std::vector<std::string> VirtualSlot::takeWire() { return std::exchange(wire_, {}); }

}  // namespace ostrel::library::test
