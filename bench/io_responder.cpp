// io.sdo_request_to_answer_us_p50: the module as a device, in real time, answering SDO reads
// through IoResponder's installed handler. A client on the slot's simulated wire (without bit
// timing, so the figure is the library's and the handler's, not the wire's) reads 0x6000 sub 1
// again and again; a listener on the wire times each request from its arrival to the answer's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "can/SimulatedBus.h"
#include "canopen/SdoClient.h"
#include "console/ConsoleState.h"
#include "ioresponder/RequestHandlers.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "runtime/EngineThread.h"

namespace {

using namespace ostrel;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kSlot = 6;
constexpr std::uint8_t kModuleNode = 5;
constexpr std::uint16_t kRequestId = 0x600 + kModuleNode;
constexpr std::uint16_t kAnswerId = 0x580 + kModuleNode;

// Hears every frame on the wire as it is sent, and pairs each request with the answer after it.
class Stopwatch final : public can::BusReceiver {
 public:
  void onFrame(const can::Frame& frame) override {
    const Clock::time_point now = Clock::now();
    const std::lock_guard<std::mutex> guard(lock_);
    if (frame.id() == kRequestId) requestAt_ = now;
    if (frame.id() == kAnswerId && requestAt_) {
      spans_.push_back(std::chrono::duration<double, std::micro>(now - *requestAt_).count());
      requestAt_.reset();
    }
  }
  void onBusState(can::BusState) override {}
  std::vector<double> spans() {
    const std::lock_guard<std::mutex> guard(lock_);
    return spans_;
  }

 private:
  std::mutex lock_;
  std::optional<Clock::time_point> requestAt_;
  std::vector<double> spans_;
};

void BM_IoSdoRequestToAnswer(benchmark::State& state) {
  setenv("OSTREL_SLOT6", "sim:untimed", 1);
  console::ConsoleState& console = console::console();
  console = {};
  console.slot = kSlot;
  console.nodeId = kModuleNode;
  console.port = uart_Open("");
  if (Ostrel_MasterInit(kSlot, console.port, kModuleNode, 7, console.mode) != OSTREL_OK ||
      Ostrel_SdoReadIsrInstall(kSlot, ioresponder::ReadSdoIsr) != OSTREL_OK)
    return state.SkipWithError("the module did not start as a device");
  can::SimulatedBus* wire = library::simulatedNetwork(kSlot).wire;
  if (!wire) return state.SkipWithError("the slot has no simulated wire");
  Stopwatch stopwatch;
  std::unique_ptr<can::SimulatedEndpoint> ear = wire->attach();
  ear->setReceiver(&stopwatch);
  std::unique_ptr<can::SimulatedEndpoint> clientPort = wire->attach();
  auto executor = std::make_unique<runtime::EngineThread>(*clientPort);
  std::unique_ptr<canopen::SdoClient> client;
  executor->call([&] {
    client = std::make_unique<canopen::SdoClient>(executor->engine(), canopen::SdoClientConfig::forNode(kModuleNode));
  });

  for (auto _ : state) {
    std::promise<bool> answered;
    executor->post(
        [&] { client->upload(0x6000, 1, [&](const canopen::SdoResult& r) { answered.set_value(r.ok()); }); });
    if (!answered.get_future().get()) return state.SkipWithError("a read was not answered");
  }
  executor->call([&] { client.reset(); });
  executor.reset();
  ear->setReceiver(nullptr);
  std::vector<double> spans = stopwatch.spans();
  Ostrel_MasterShutdown(kSlot);
  uart_Close(console.port);
  if (spans.empty()) return state.SkipWithError("no request was timed");
  std::nth_element(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(spans.size() / 2), spans.end());
  state.counters["io.sdo_request_to_answer_us_p50"] = spans[spans.size() / 2];
}
BENCHMARK(BM_IoSdoRequestToAnswer)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
