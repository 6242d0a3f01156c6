// SDO uploads between a client engine and a server engine in one thread, every frame passed on
// at once through a direct queue: the cost of the protocol code itself. Each uploaded value is
// compared with the object before the figure counts it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "canopen/Engine.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/SdoClient.h"
#include "canopen/SdoServer.h"

namespace ostrel::canopen {
namespace {

enum class Service { Upload, UploadBlock };

// Two engines joined by a ring of frames in flight: what one sends the other receives, in order,
// at time zero. Leaner than LoopbackNetwork (no recording, filter or deque), so that the figures
// show the protocol code.
class DirectWire {
 public:
  Engine& engine(std::size_t i) { return engines_[i]; }
  void settle() {
    while (head_ != tail_) {
      const InFlight& f = ring_[head_++ % kCapacity];
      engines_[f.to].receive(f.frame, Micros{0});  // may push, but never onto this slot
    }
  }
  bool lostNone() const { return lost_ == 0; }

 private:
  struct InFlight {
    can::Frame frame;
    std::uint8_t to = 0;
  };
  struct Side final : FrameSink {
    Side(DirectWire& w, std::uint8_t peer) : wire(w), to(peer) {}
    void send(const can::Frame& frame) override { wire.push(frame, to); }
    DirectWire& wire;
    std::uint8_t to;
  };
  // A sub-block of 127 frames fits many times over: the slot being delivered is never reused
  // while its frame is handled.
  static constexpr std::size_t kCapacity = 1024;

  void push(const can::Frame& frame, std::uint8_t to) {
    if (tail_ - head_ == kCapacity) {
      ++lost_;
      return;
    }
    InFlight& slot = ring_[tail_++ % kCapacity];
    slot.frame = frame;
    slot.to = to;
  }

  Side sides_[2]{{*this, 1}, {*this, 0}};
  Engine engines_[2]{Engine(sides_[0]), Engine(sides_[1])};
  std::array<InFlight, kCapacity> ring_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  std::uint64_t lost_ = 0;
};

struct InlineUploads {
  explicit InlineUploads(std::vector<std::uint8_t> value) : expected(std::move(value)) {
    objects.add(0x2000, 1, DataType::Domain, Access::ReadOnly, expected);
  }
  static SdoClientConfig clientConfig() {
    SdoClientConfig c = SdoClientConfig::forNode(5);
    c.maxUploadSize = 65536;
    return c;
  }

  // Runs the benchmark loop; false when any transfer failed or delivered other data.
  bool run(benchmark::State& state, Service service) {
    const SdoClient::Done check = [this](const SdoResult& r) {
      if (r.ok() && std::equal(r.data.begin(), r.data.end(), expected.begin(), expected.end())) ++correct;
    };
    for (auto _ : state) {
      if (service == Service::Upload) {
        client.upload(0x2000, 1, check);
      } else {
        client.uploadBlock(0x2000, 1, check);
      }
      wire.settle();
    }
    return correct == state.iterations() && wire.lostNone();
  }

  std::vector<std::uint8_t> expected;
  DirectWire wire;
  Engine& master = wire.engine(0);
  Engine& device = wire.engine(1);
  ObjectDictionary objects;
  SdoServer server{device, objects, SdoServerConfig::forNode(5)};
  SdoClient client{master, clientConfig()};
  benchmark::IterationCount correct = 0;
};

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

void report(benchmark::State& state, bool ok, const char* name, double perTransfer) {
  if (!ok) return state.SkipWithError("a transfer failed or delivered wrong data");
  state.counters[name] =
      benchmark::Counter(static_cast<double>(state.iterations()) * perTransfer, benchmark::Counter::kIsRate);
}

void SdoExpeditedInline(benchmark::State& state) {
  InlineUploads uploads(pattern(4));
  const bool ok = uploads.run(state, Service::Upload);
  report(state, ok, "sdo.expedited_per_s_inline", 1);
}
BENCHMARK(SdoExpeditedInline);

void SdoSegmented61Inline(benchmark::State& state) {
  InlineUploads uploads(pattern(61));
  const bool ok = uploads.run(state, Service::Upload);
  report(state, ok, "sdo.segmented_61b_per_s_inline", 1);
}
BENCHMARK(SdoSegmented61Inline);

void SdoBlock64KiBInline(benchmark::State& state) {
  InlineUploads uploads(pattern(65536));
  const bool ok = uploads.run(state, Service::UploadBlock);
  report(state, ok, "sdo.block_kib_per_s_inline", 64);
}
BENCHMARK(SdoBlock64KiBInline);

}  // namespace
}  // namespace ostrel::canopen
