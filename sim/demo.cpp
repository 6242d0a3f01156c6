// A first look at the engine: a master reads a simulated device's name (object 0x1008) by SDO
// over the simulated bus, in real time, and every frame on the wire is shown as candump does.
#include <cstdio>
#include <future>
#include <string>

#include "can/SimulatedBus.h"
#include "canopen/NmtMaster.h"
#include "canopen/NmtSlave.h"
#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"
#include "runtime/EngineThread.h"

namespace {

using namespace ostrel;
using namespace std::chrono_literals;

constexpr std::uint8_t kDeviceId = 5;
// The size is passed explicitly, so 0x1008 holds the name without a terminator.
constexpr std::string_view kDeviceName = "Ostrel demo I/O 16DI/16DO";

// Prints every frame it hears, with the bus time, in candump log form.
class WireMonitor final : public can::BusReceiver {
 public:
  explicit WireMonitor(const can::SimulatedBus& bus) : bus_(bus) {}
  void onFrame(const can::Frame& frame) override {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(bus_.now()).count();
    std::printf("  (%ld.%06ld) sim0 %s\n", static_cast<long>(us / 1000000), static_cast<long>(us % 1000000),
                frame.toString().c_str());
  }
  void onBusState(can::BusState) override {}

 private:
  const can::SimulatedBus& bus_;
};

}  // namespace

int main() {
  can::SimulatedBus bus({.bitrate_bps = 125000, .clock = can::SimulatedBus::Clock::Real});
  auto monitorPort = bus.attach();
  WireMonitor monitor(bus);
  // The receiver is set before any engine thread exists, so the device's boot frames are printed
  // too.
  monitorPort->setReceiver(&monitor);
  auto devicePort = bus.attach();
  auto masterPort = bus.attach();
  std::printf("Simulated CAN bus at 125 kbit/s: a device at node %u, a master reading its object 0x1008.\n", kDeviceId);
  // Becomes 0 only in the upload's success branch, so an abort or a timeout leaves the exit status
  // 1.
  int status = 1;
  {
    runtime::EngineThread device(*devicePort);
    runtime::EngineThread master(*masterPort);

    canopen::ObjectDictionary dictionary;
    dictionary.addUnsigned(0x1000, 0, canopen::DataType::Unsigned32, canopen::Access::ReadOnly, 0x000F0191);
    dictionary.add(0x1008, 0, canopen::DataType::VisibleString, canopen::Access::Const,
                   {reinterpret_cast<const std::uint8_t*>(kDeviceName.data()), kDeviceName.size()});
    std::unique_ptr<canopen::NmtSlave> slave;
    std::unique_ptr<canopen::SdoServer> server;
    // Runs on the device's thread, so the NMT slave and SDO server are made on their engine's
    // context.
    device.call([&] {
      slave = std::make_unique<canopen::NmtSlave>(device.engine(), kDeviceId);
      server = std::make_unique<canopen::SdoServer>(device.engine(), dictionary,
                                                    canopen::SdoServerConfig::forNode(kDeviceId));
      slave->boot();
    });

    std::promise<std::string> answer;
    std::unique_ptr<canopen::SdoClient> client;
    master.call([&] {
      // A temporary NmtMaster sends Start to the device before the upload is queued.
      canopen::NmtMaster(master.engine()).command(canopen::NmtCommand::Start, kDeviceId);
      client = std::make_unique<canopen::SdoClient>(master.engine(), canopen::SdoClientConfig::forNode(kDeviceId));
      // The callback runs on the master's thread. It fulfils the promise exactly once, either on
      // abort or on success.
      client->upload(0x1008, 0, [&](const canopen::SdoResult& r) {
        if (!r.ok()) {
          char text[128];
          std::snprintf(text, sizeof text, "SDO abort 0x%08X (%s)", canopen::code(r.abort), describe(r.abort).data());
          answer.set_value(text);
          return;
        }
        answer.set_value("\"" + std::string(r.data.begin(), r.data.end()) + "\"");
        status = 0;
      });
    });
    auto result = answer.get_future();
    // The main thread waits at most 5 s for the answer, then reports silence.
    if (result.wait_for(5s) == std::future_status::ready) {
      std::printf("Node %u, object 0x1008 (manufacturer device name): %s\n", kDeviceId, result.get().c_str());
    } else {
      std::printf("No answer from node %u.\n", kDeviceId);
    }
    // The client, server and slave are destroyed on their own engines' threads, before those
    // threads go away at the end of the scope.
    master.call([&] { client.reset(); });
    device.call([&] {
      server.reset();
      slave.reset();
    });
  }
  // monitor is destroyed before bus, so the bus must not keep a pointer to it.
  monitorPort->setReceiver(nullptr);
  return status;
}
