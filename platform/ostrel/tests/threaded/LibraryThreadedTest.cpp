// A slot on the sim binding in real time: its engine thread runs a C handler answering a peer's
// SDO reads while the test thread reads the peer's objects and PDOs through the C operations.
// Under ThreadSanitizer this checks the slot's locking and the handler's context.
#include <gtest/gtest.h>

#include <future>
#include <string_view>
#include <thread>

#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "platform/ostrel/Testing.h"
#include "runtime/EngineThread.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint8_t kSlot = 0, kMode = 1, kOwn = 0x20, kNode = 3;
constexpr std::uint16_t kOk = toCode(ResultCode::Ok);
constexpr int kRounds = 20;
constexpr std::string_view kName = "peer";
const std::vector<std::uint8_t> kAnswer{0xA1, 0xA2, 0xA3, 0xA4};

void answerRead() {
  std::uint8_t slot = 0, sub = 0;
  std::uint16_t index = 0;
  if (Ostrel_SdoReadRequestGet(&slot, &index, &sub) != kOk) return;
  Ostrel_SdoReply(slot, 0, index, sub, static_cast<std::uint8_t>(kAnswer.size()), kAnswer.data());
}

// The peer on its own engine thread: node 3 serving 0x1008, and a client of the slot's device.
struct Peer {
  explicit Peer(canopen::Engine& engine)
      : server(engine, od, canopen::SdoServerConfig::forNode(kNode)),
        client(engine, canopen::SdoClientConfig::forNode(kOwn)) {
    od.add(0x1008, 0, canopen::DataType::VisibleString, canopen::Access::ReadOnly,
           std::span(reinterpret_cast<const std::uint8_t*>(kName.data()), kName.size()));
  }
  canopen::ObjectDictionary od;
  canopen::SdoServer server;
  canopen::SdoClient client;
};

TEST(ThreadedSlot, AHandlerAnswersOnTheEngineThreadWhileAnotherThreadCallsIn) {
  const std::int32_t port = uart_Open("");
  testing::useSimulatedDevices(false);  // the test brings its own peer
  ASSERT_EQ(Ostrel_MasterInit(kSlot, port, kOwn, 7, kMode), kOk);
  testing::useSimulatedDevices(true);
  ASSERT_EQ(Ostrel_SdoReadIsrInstall(kSlot, answerRead), kOk);
  ASSERT_EQ(Ostrel_NodeAdd(kSlot, kNode, 2, 0, 200, kMode), kOk);  // passive: follows 0x183
  can::SimulatedBus* wire = simulatedNetwork(kSlot).wire;
  ASSERT_NE(wire, nullptr);
  auto endpoint = wire->attach();
  {
    runtime::EngineThread executor(*endpoint);
    std::unique_ptr<Peer> peer = executor.call([&] { return std::make_unique<Peer>(executor.engine()); });

    std::thread peerThread([&] {
      for (std::uint8_t i = 0; i < kRounds; ++i) {
        std::promise<std::vector<std::uint8_t>> answer;
        executor.call([&] {
          executor.engine().send(can::Frame::fromParts(0x183, {i}, 1));
          executor.engine().send(can::Frame::fromParts(0x703, {0x05}, 1));                 // heartbeat
          executor.engine().send(can::Frame::fromParts(0x083, {0x10, 0x81, 0x11, i}, 8));  // EMCY
          peer->client.upload(0x2000, 1, [&](const canopen::SdoResult& r) {
            answer.set_value(r.ok() ? std::vector<std::uint8_t>(r.data.begin(), r.data.end())
                                    : std::vector<std::uint8_t>{});
          });
        });
        EXPECT_EQ(answer.get_future().get(), kAnswer);
      }
    });
    for (int i = 0; i < kRounds; ++i) {
      std::uint32_t length = 0;
      std::uint8_t data[OSTREL_SDO_READ_MAX]{}, ready = 0, pdoLength = 0;
      EXPECT_EQ(Ostrel_SdoRead(kSlot, kNode, 0x1008, 0, &length, data, kMode), kOk);
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(data), length), kName);
      const std::uint16_t r = Ostrel_PdoRead(kSlot, 0x183, &ready, &pdoLength, data, kMode);
      EXPECT_TRUE(r == kOk || r == toCode(ResultCode::NothingReceived)) << r;
      // A monitor's reads do not go through the engine thread: they race with its updates.
      std::uint8_t state = 0, arrived = 0, emcy[OSTREL_PDO_MAX]{};
      const std::uint16_t s = Ostrel_NodeStateGet(kSlot, kNode, &state, kMode);
      EXPECT_TRUE(s == kOk || s == toCode(ResultCode::NodeStateUnknown)) << s;
      const std::uint16_t e = Ostrel_EmcyRead(kSlot, kNode, &arrived, emcy, kMode);
      EXPECT_TRUE(e == kOk || e == toCode(ResultCode::NothingReceived)) << e;
    }
    peerThread.join();
    // Each PDO went on the wire before its SDO request, so the last one has arrived.
    std::uint8_t ready = 0, length = 0, data[OSTREL_PDO_MAX]{};
    EXPECT_EQ(Ostrel_PdoRead(kSlot, 0x183, &ready, &length, data, kMode), kOk);
    EXPECT_EQ(data[0], kRounds - 1);
    // And so have the last heartbeat and EMCY.
    std::uint8_t state = 0, arrived = 0;
    EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kNode, &state, kMode), kOk);
    EXPECT_EQ(state, 0x05);
    EXPECT_EQ(Ostrel_EmcyRead(kSlot, kNode, &arrived, data, kMode), kOk);
    EXPECT_EQ(data[3], kRounds - 1);
    executor.call([&] { peer.reset(); });
  }
  endpoint.reset();
  EXPECT_EQ(Ostrel_MasterShutdown(kSlot), kOk);
  uart_Close(port);
}

}  // namespace
}  // namespace ostrel::library::test
