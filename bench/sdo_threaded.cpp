// SDO through the real threads: a client engine and a server engine, each on its own executor,
// joined by the simulated bus in real time.
#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <vector>

#include "can/SimulatedBus.h"
#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"
#include "runtime/EngineThread.h"

namespace ostrel::canopen {
namespace {

using runtime::EngineThread;

using namespace std::chrono_literals;
constexpr std::uint8_t kServerNode = 0x22;

// A client and a server engine on their own threads over one simulated bus.
struct ThreadedPair {
  explicit ThreadedPair(std::uint32_t bitrate_bps)
      : bus({.bitrate_bps = bitrate_bps, .clock = can::SimulatedBus::Clock::Real}),
        serverPort(bus.attach()),
        clientPort(bus.attach()),
        serverExecutor(std::make_unique<EngineThread>(*serverPort)),
        clientExecutor(std::make_unique<EngineThread>(*clientPort)) {
    serverExecutor->call([&] {
      server = std::make_unique<SdoServer>(serverExecutor->engine(), od, SdoServerConfig::forNode(kServerNode));
    });
    clientExecutor->call([&] {
      auto config = SdoClientConfig::forNode(kServerNode);
      config.maxUploadSize = 1 << 20;
      client = std::make_unique<SdoClient>(clientExecutor->engine(), config);
    });
  }
  ~ThreadedPair() {
    clientExecutor->call([&] { client.reset(); });
    serverExecutor->call([&] { server.reset(); });
    clientExecutor.reset();
    serverExecutor.reset();
  }

  can::SimulatedBus bus;
  std::unique_ptr<can::SimulatedEndpoint> serverPort;
  std::unique_ptr<can::SimulatedEndpoint> clientPort;
  ObjectDictionary od;
  std::unique_ptr<EngineThread> serverExecutor;
  std::unique_ptr<EngineThread> clientExecutor;
  std::unique_ptr<SdoServer> server;
  std::unique_ptr<SdoClient> client;
};

// Uploads 0x2000/01 `count` times back to back, each started from the previous one's Done on
// the client's engine thread; true when every one returned the object's value.
bool uploadChain(ThreadedPair& pair, int count) {
  std::promise<bool> done;
  int remaining = count;
  bool allCorrect = true;
  std::function<void(const SdoResult&)> next = [&](const SdoResult& r) {
    allCorrect = allCorrect && r.ok() && r.data.size() == 4 && r.data[0] == 0x78 && r.data[3] == 0x12;
    if (--remaining == 0 || !allCorrect) {
      done.set_value(allCorrect && remaining == 0);
      return;
    }
    pair.client->upload(0x2000, 1, next);
  };
  pair.clientExecutor->post([&] { pair.client->upload(0x2000, 1, next); });
  auto result = done.get_future();
  return result.wait_for(60s) == std::future_status::ready && result.get();
}

void BM_SdoExpeditedThreaded(benchmark::State& state) {
  ThreadedPair pair(0);
  pair.od.addUnsigned(0x2000, 1, DataType::Unsigned32, Access::ReadOnly, 0x12345678);
  constexpr int kBatch = 20000;
  std::int64_t uploads = 0;
  for (auto _ : state) {
    if (!uploadChain(pair, kBatch)) {
      state.SkipWithError("an upload failed or returned wrong data");
      return;
    }
    uploads += kBatch;
  }
  state.counters["sdo.expedited_per_s"] = benchmark::Counter(static_cast<double>(uploads), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SdoExpeditedThreaded)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 64 KiB block upload at 1 Mbit/s. The limit is the rate at which the wire would carry the
// transfer's own frames back to back; the ratio shows what turnarounds and threads cost.
void BM_SdoBlockWire1Mbit(benchmark::State& state) {
  constexpr std::uint32_t kBitrate = 1'000'000;
  ThreadedPair pair(kBitrate);
  std::vector<std::uint8_t> payload(64 * 1024);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  pair.od.add(0x2001, 0, DataType::Domain, Access::ReadOnly, payload);
  std::atomic<std::int64_t> wireNanos{0};
  pair.bus.setFaultHook([&](const can::Frame& f) {
    wireNanos += can::frameTime(f, kBitrate).count();
    return can::WireFault::pass();
  });

  double elapsedSeconds = 0;
  std::int64_t frameNanos = 0;
  for (auto _ : state) {
    wireNanos = 0;
    std::promise<bool> done;
    const auto begin = std::chrono::steady_clock::now();
    pair.clientExecutor->post([&] {
      pair.client->uploadBlock(0x2001, 0, [&](const SdoResult& r) {
        done.set_value(r.ok() && std::equal(r.data.begin(), r.data.end(), payload.begin(), payload.end()));
      });
    });
    auto result = done.get_future();
    if (result.wait_for(30s) != std::future_status::ready || !result.get()) {
      state.SkipWithError("the block upload failed or returned wrong data");
      return;
    }
    elapsedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    frameNanos += wireNanos.load();
  }
  const double iterations = static_cast<double>(state.iterations());
  const double limitSeconds = static_cast<double>(frameNanos) * 1e-9;
  state.counters["sdo.block_wire_ratio_1mbit"] = limitSeconds / elapsedSeconds;
  state.counters["sdo.block_upload_kib_per_s_1mbit"] = 64.0 * iterations / elapsedSeconds;
}
BENCHMARK(BM_SdoBlockWire1Mbit)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrel::canopen
