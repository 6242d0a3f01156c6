// RPDO ingest: receive PDO frames alone into one Operational engine on one core, from the
// engine's entry point through the RPDO to the dictionary.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "canopen/Engine.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/Rpdo.h"

namespace ostrel::canopen {
namespace {

struct DiscardingSink final : FrameSink {
  void send(const can::Frame&) override {}
};

constexpr std::size_t kRpdos = 6;
constexpr std::size_t kFrames = 6 * 512;  // cycled; a multiple of kRpdos so every RPDO ends on a known frame

std::uint32_t valueFor(std::size_t frame, std::size_t half) { return static_cast<std::uint32_t>(frame * 2654435761u + half); }

void BM_RpdoIngest(benchmark::State& state) {
  DiscardingSink sink;
  Engine engine(sink);
  ObjectDictionary od;
  std::vector<std::unique_ptr<Rpdo>> rpdos;
  for (std::uint8_t n = 0; n < kRpdos; ++n) {
    // RPDO n+1 on 0x201+n maps 0x2000+n sub 1 and 2, two UNSIGNED32 each.
    const auto index = static_cast<std::uint16_t>(0x2000 + n);
    od.addUnsigned(index, 1, DataType::Unsigned32, Access::ReadWrite, 0, true);
    od.addUnsigned(index, 2, DataType::Unsigned32, Access::ReadWrite, 0, true);
    PdoConfig c;
    c.cobId = 0x201u + n;
    c.transmissionType = 255;
    c.mapping = {{index, 1, 32}, {index, 2, 32}};
    rpdos.push_back(std::make_unique<Rpdo>(engine, od, c));
    if (rpdos.back()->status() != SdoAbort::None) {
      state.SkipWithError("RPDO configuration refused");
      return;
    }
  }

  std::vector<can::Frame> frames;
  for (std::size_t i = 0; i < kFrames; ++i) {
    std::array<std::uint8_t, 8> b{};
    for (std::size_t half = 0; half < 2; ++half)
      for (std::size_t k = 0; k < 4; ++k) b[4 * half + k] = static_cast<std::uint8_t>(valueFor(i, half) >> (8 * k));
    frames.push_back(can::Frame::fromParts(static_cast<std::uint16_t>(0x201 + i % kRpdos), b));
  }

  std::int64_t received = 0;
  Micros now{0};
  for (auto _ : state) {
    for (const can::Frame& f : frames) engine.receive(f, now);
    now += Micros{1};
    received += static_cast<std::int64_t>(frames.size());
  }

  // Every frame reached its RPDO, and each dictionary pair holds the last frame sent to it.
  std::uint64_t applied = 0;
  for (const auto& r : rpdos) applied += r->counters().applied;
  bool correct = applied == static_cast<std::uint64_t>(received) && engine.counters().unlistened == 0;
  for (std::size_t n = 0; n < kRpdos; ++n) {
    const std::size_t last = kFrames - kRpdos + n;
    const auto index = static_cast<std::uint16_t>(0x2000 + n);
    correct = correct && od.getUnsigned(index, 1) == valueFor(last, 0) && od.getUnsigned(index, 2) == valueFor(last, 1);
  }
  if (!correct) {
    state.SkipWithError("dictionary does not hold the last frames' values");
    return;
  }
  state.counters["engine.rpdo_frames_per_s"] = benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RpdoIngest);

}  // namespace
}  // namespace ostrel::canopen
