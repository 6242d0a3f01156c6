#pragma once
// Node 5 built from share/eds/ostrel_io401.eds on its own engine, and a master engine with an NMT
// master and an SDO client for it, on a loopback wire in virtual time.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "canopen/NmtMaster.h"
#include "canopen/SdoClient.h"
#include "runtime/LoopbackNetwork.h"
#include "sim/ShippedData.h"
#include "sim/SimulatedIoDevice.h"
#include "sim/tests/WireFilter.h"

namespace ostrel::sim {

inline const std::filesystem::path kIo401Eds = shippedFile("eds/ostrel_io401.eds");

class IoDeviceTest : public ::testing::Test {
 protected:
  static constexpr std::uint8_t kNode = 5;

  void SetUp() override {
    SimulatedIoDevice::Loaded loaded = SimulatedIoDevice::load(deviceEngine, kNode, kIo401Eds);
    ASSERT_NE(loaded.device, nullptr) << loaded.error.message;
    device = std::move(loaded.device);
    device->setEventHook([this](const DeviceEvent& e) { events.push_back(e); });
  }

  // Boots the device at the current time and forgets the boot-up frame.
  void boot() {
    device->boot();
    net.settle();
    net.takeWire();
  }
  void command(canopen::NmtCommand c) {
    nmt.command(c, kNode);
    net.settle();
  }
  void inject(const char* candump) {
    net.inject(*can::Frame::parse(candump));
    net.settle();
  }

  struct Upload {
    canopen::SdoAbort abort = canopen::SdoAbort::General;
    std::vector<std::uint8_t> data;
  };
  Upload upload(std::uint16_t index, std::uint8_t sub) {
    Upload out;
    sdo.upload(index, sub, [&](const canopen::SdoResult& r) {
      out.abort = r.abort;
      out.data.assign(r.data.begin(), r.data.end());
    });
    net.settle();
    return out;
  }
  // Writes `value` as `size` little-endian bytes.
  canopen::SdoAbort download(std::uint16_t index, std::uint8_t sub, std::uint64_t value, std::size_t size) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    canopen::SdoAbort abort = canopen::SdoAbort::General;
    sdo.download(index, sub, bytes, [&](const canopen::SdoResult& r) { abort = r.abort; });
    net.settle();
    return abort;
  }

  std::vector<std::string> framesOn(std::initializer_list<std::string_view> ids) { return takeFramesOn(net, ids); }

  // Runs to `at`: the frames on `ids` are none before it and exactly `frames` at it.
  void expectNextAt(canopen::Micros at, std::initializer_list<std::string_view> ids,
                    const std::vector<std::string>& frames) {
    net.runUntil(at - canopen::Micros{1});
    EXPECT_EQ(framesOn(ids), std::vector<std::string>{}) << "before " << at.count() << " us";
    net.runUntil(at);
    EXPECT_EQ(framesOn(ids), frames) << "at " << at.count() << " us";
  }

  runtime::LoopbackNetwork net;
  canopen::Engine& master = net.addEngine();
  canopen::Engine& deviceEngine = net.addEngine();
  canopen::NmtMaster nmt{master};
  canopen::SdoClient sdo{master, canopen::SdoClientConfig::forNode(kNode)};
  std::vector<DeviceEvent> events;
  std::unique_ptr<SimulatedIoDevice> device;
};

}  // namespace ostrel::sim
