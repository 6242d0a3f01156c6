// The engine under arbitrary traffic: a master (SDO client, heartbeat and guarding supervision,
// an RPDO, an EMCY consumer, a SYNC producer) and a device (NMT slave, SDO server, PDOs, SYNC
// consumer, EMCY producer) share a wire on which the input injects frames, lets time pass and
// starts transfers. Whatever arrives, nothing may crash, and once the input ends every transfer
// must finish within its timeout: a stuck state machine is a finding.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "canopen/EmcyConsumer.h"
#include "canopen/EmcyProducer.h"
#include "canopen/NmtMaster.h"
#include "canopen/NmtSlave.h"
#include "canopen/NodeSupervisor.h"
#include "canopen/Rpdo.h"
#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"
#include "canopen/SyncConsumer.h"
#include "canopen/SyncProducer.h"
#include "canopen/Tpdo.h"
#include "fuzz/support/FuzzInput.h"
#include "runtime/LoopbackNetwork.h"

namespace {

using namespace ostrel::canopen;
using ostrel::runtime::LoopbackNetwork;
using namespace std::chrono_literals;

constexpr std::uint8_t kDevice = 5;

ObjectDictionary deviceDictionary() {
  ObjectDictionary od;
  od.addUnsigned(0x1000, 0, DataType::Unsigned32, Access::ReadOnly, 0x000F0191);
  const std::string_view name = "fuzz device";
  od.add(0x1008, 0, DataType::VisibleString, Access::Const,
         {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
  od.add(0x2000, 0, DataType::Domain, Access::ReadWrite, std::vector<std::uint8_t>(300, 0xA5));
  od.addUnsigned(0x6000, 0, DataType::Unsigned8, Access::ReadOnly, 2);
  od.addUnsigned(0x6200, 0, DataType::Unsigned8, Access::ReadOnly, 2);
  for (std::uint8_t s = 1; s <= 2; ++s) {
    od.addUnsigned(0x6000, s, DataType::Unsigned8, Access::ReadOnly, s, true);
    od.addUnsigned(0x6200, s, DataType::Unsigned8, Access::ReadWrite, 0, true);
  }
  return od;
}

PdoConfig pdo(std::uint32_t cobId, std::uint8_t type, std::uint16_t index, std::uint16_t eventTimer_ms = 0) {
  PdoConfig c;
  c.cobId = cobId;
  c.transmissionType = type;
  c.eventTimer_ms = eventTimer_ms;
  c.inhibitTime_100us = 30;
  c.mapping = {{index, 1, 8}, {index, 2, 8}};
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoopbackNetwork net;
  net.setRecording(false);
  Engine& master = net.addEngine();
  Engine& device = net.addEngine();

  ObjectDictionary deviceOd = deviceDictionary();
  NmtSlave slave(device, kDevice);
  slave.setHeartbeatPeriod(100);
  SdoServer server(device, deviceOd, SdoServerConfig::forNode(kDevice));
  SyncConsumer deviceSync(device);
  Tpdo tpdoEvent(device, deviceOd, pdo(0x185, 255, 0x6000, 50));
  Tpdo tpdoSync(device, deviceOd, pdo(0x285, 1, 0x6000));
  Rpdo rpdo(device, deviceOd, pdo(0x205, 255, 0x6200));
  Rpdo rpdoSync(device, deviceOd, pdo(0x305, 0, 0x6200));
  deviceSync.attach(tpdoSync);
  deviceSync.attach(rpdoSync);
  EmcyProducer emcy(device, 0x080 + kDevice);

  ObjectDictionary masterOd = deviceDictionary();
  NmtMaster nmt(master);
  SdoClient client(master, [] {
    auto c = SdoClientConfig::forNode(kDevice);
    c.maxUploadSize = 1024;
    return c;
  }());
  SdoServer masterServer(master, masterOd, SdoServerConfig::forNode(1));
  NodeSupervisor heartbeat(master, kDevice);
  heartbeat.superviseHeartbeat(350ms);
  NodeSupervisor guarding(master, 6);
  guarding.superviseGuarding(100ms, 3);
  Rpdo masterRpdo(master, masterOd, pdo(0x185, 254, 0x6200, 500));
  EmcyConsumer emcyConsumer(master, [](const EmcyMessage&) {});
  emcyConsumer.watch(0x080 + kDevice, kDevice);
  SyncProducer sync(master, {.period = 20ms, .count = 25, .counterOverflow = 10});

  slave.boot();
  nmt.command(NmtCommand::Start, 0);
  sync.start();
  net.settle();

  ostrel::fuzz::FuzzInput in({data, size});
  std::vector<std::uint8_t> payload;
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    switch (op % 6) {
      case 0:
      case 1: {  // a frame from a foreign node: id, flags (bit 4: RTR, low nibble: length), data
        const auto id = static_cast<std::uint16_t>(((op >> 3) << 8 | in.byte()) & 0x7FF);
        const std::uint8_t flags = in.byte();
        const auto length = static_cast<std::uint8_t>(std::min(flags & 0x0F, 8));
        const auto bytes = in.take(length);
        const auto frame =
            (flags & 0x10) ? ostrel::can::Frame::makeRemote(id, length) : ostrel::can::Frame::make(id, bytes);
        if (frame) net.inject(*frame);
        net.settle();
        break;
      }
      case 2: net.runFor(Micros{std::int64_t{in.byte()} * 997}); break;
      case 3: {  // a client transfer of one of a few objects, existing or not
        static constexpr std::uint16_t kIndices[] = {0x1000, 0x1008, 0x2000, 0x6200, 0x3000};
        const std::uint8_t pick = in.byte();
        const std::uint16_t index = kIndices[pick % 5];
        const auto sub = static_cast<std::uint8_t>((pick >> 3) & 1);
        const auto bytes = in.take(in.byte() % 40);
        payload.assign(bytes.begin(), bytes.end());
        const auto ignore = [](const SdoResult&) {};
        switch ((pick >> 4) % 4) {
          case 0: client.upload(index, sub, ignore); break;
          case 1: client.uploadBlock(index, sub, ignore); break;
          case 2: client.download(index, sub, payload, ignore); break;
          default: client.downloadBlock(index, sub, payload, ignore); break;
        }
        net.settle();
        break;
      }
      case 4:
        nmt.command(static_cast<NmtCommand>(in.byte()), in.byte() & 0x7F);
        net.settle();
        break;
      default:
        emcy.send(static_cast<std::uint16_t>(in.byte() << 8 | in.byte()), in.byte());
        tpdoEvent.trigger();
        net.settle();
        break;
    }
  }

  // The timeouts are 1 s: after 5 s of quiet, every transfer must have ended.
  net.runFor(5s);
  if (client.busy() || server.busy() || masterServer.busy()) std::abort();
  return 0;
}
