// Frame ingest into one Operational engine on one core, from the engine's entry point through
// the services to the dictionary: RPDO frames alone, and a bus-like mix of RPDOs, heartbeats of
// supervised nodes and frames nobody listens for. The mix runs once more on 8 slots at once, an
// engine and a thread each, to show what the slots cost each other (their total frames per second).

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "canopen/Engine.h"
#include "canopen/NodeSupervisor.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/Rpdo.h"

namespace ostrel::canopen {
namespace {

using namespace std::chrono_literals;

struct DiscardingSink final : FrameSink {
  void send(const can::Frame&) override {}
};

constexpr std::size_t kRpdos = 6;

std::uint32_t valueFor(std::size_t frame, std::size_t half) {
  return static_cast<std::uint32_t>(frame * 2654435761u + half);
}

// RPDO n+1 on 0x201+n maps 0x2000+n sub 1 and 2, two UNSIGNED32 each.
can::Frame rpdoFrame(std::size_t rpdo, std::size_t serial) {
  std::array<std::uint8_t, 8> b{};
  for (std::size_t half = 0; half < 2; ++half)
    for (std::size_t k = 0; k < 4; ++k) b[4 * half + k] = static_cast<std::uint8_t>(valueFor(serial, half) >> (8 * k));
  return can::Frame::fromParts(static_cast<std::uint16_t>(0x201 + rpdo), b);
}

struct IngestEngine {
  IngestEngine() {
    for (std::uint8_t n = 0; n < kRpdos; ++n) {
      const auto index = static_cast<std::uint16_t>(0x2000 + n);
      od.addUnsigned(index, 1, DataType::Unsigned32, Access::ReadWrite, 0, true);
      od.addUnsigned(index, 2, DataType::Unsigned32, Access::ReadWrite, 0, true);
      PdoConfig c;
      c.cobId = 0x201u + n;
      c.transmissionType = 255;
      c.mapping = {{index, 1, 32}, {index, 2, 32}};
      rpdos.push_back(std::make_unique<Rpdo>(engine, od, c));
      configured = configured && rpdos.back()->status() == SdoAbort::None;
    }
  }

  std::uint64_t applied() const {
    std::uint64_t n = 0;
    for (const auto& r : rpdos) n += r->counters().applied;
    return n;
  }
  // Each RPDO's pair holds the values of the last frame sent to it.
  bool holdsLast(const std::array<std::size_t, kRpdos>& lastSerial) const {
    for (std::size_t n = 0; n < kRpdos; ++n) {
      const auto index = static_cast<std::uint16_t>(0x2000 + n);
      if (od.getUnsigned(index, 1) != valueFor(lastSerial[n], 0) ||
          od.getUnsigned(index, 2) != valueFor(lastSerial[n], 1))
        return false;
    }
    return true;
  }

  DiscardingSink sink;
  Engine engine{sink};
  ObjectDictionary od;
  std::vector<std::unique_ptr<Rpdo>> rpdos;
  bool configured = true;
};

// Feeds `frames` over and over; returns the number of frames received.
std::int64_t feed(benchmark::State& state, Engine& engine, const std::vector<can::Frame>& frames) {
  std::int64_t received = 0;
  Micros now{0};
  for (auto _ : state) {
    for (const can::Frame& f : frames) engine.receive(f, now);
    now += Micros{1};
    received += static_cast<std::int64_t>(frames.size());
  }
  return received;
}

void BM_RpdoIngest(benchmark::State& state) {
  IngestEngine ingest;
  if (!ingest.configured) return state.SkipWithError("RPDO configuration refused");
  constexpr std::size_t kFrames = kRpdos * 512;  // a multiple of kRpdos: every RPDO ends on a known frame
  std::vector<can::Frame> frames;
  std::array<std::size_t, kRpdos> last{};
  for (std::size_t i = 0; i < kFrames; ++i) {
    frames.push_back(rpdoFrame(i % kRpdos, i));
    last[i % kRpdos] = i;
  }
  const std::int64_t received = feed(state, ingest.engine, frames);
  if (ingest.applied() != static_cast<std::uint64_t>(received) || ingest.engine.counters().unlistened != 0 ||
      !ingest.holdsLast(last))
    return state.SkipWithError("an RPDO frame was lost or the dictionary does not hold the last values");
  state.counters["engine.rpdo_frames_per_s"] =
      benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RpdoIngest);

// 6 RPDO : 2 heartbeat : 4 unlistened, interleaved as on a bus, into an engine of the calling
// thread's own; `figure` is its frames per second (summed over the threads that run it).
void mixedIngest(benchmark::State& state, const char* figure) {
  IngestEngine ingest;
  if (!ingest.configured) return state.SkipWithError("RPDO configuration refused");
  NodeSupervisor node10(ingest.engine, 0x10);
  NodeSupervisor node11(ingest.engine, 0x11);
  node10.superviseHeartbeat(1h);
  node11.superviseHeartbeat(1h);

  enum Kind { R, H, U };
  constexpr Kind kPattern[12] = {R, H, R, U, R, U, R, H, R, U, R, U};
  std::vector<can::Frame> frames;
  std::array<std::size_t, kRpdos> last{};
  std::size_t rpdo = 0, heartbeat = 0, unlistened = 0;
  for (std::size_t group = 0; group < 256; ++group) {
    for (const Kind k : kPattern) {
      const std::size_t serial = frames.size();
      if (k == R) {
        frames.push_back(rpdoFrame(rpdo, serial));
        last[rpdo] = serial;
        rpdo = (rpdo + 1) % kRpdos;
      } else if (k == H) {
        frames.push_back(can::Frame::fromParts(static_cast<std::uint16_t>(0x710 + heartbeat++ % 2), {0x05}, 1));
      } else {
        frames.push_back(can::Frame::fromParts(static_cast<std::uint16_t>(0x3A0 + unlistened++ % 4), {0xAA, 0x55}, 2));
      }
    }
  }
  const std::int64_t received = feed(state, ingest.engine, frames);
  const bool correct = ingest.applied() * 2 == static_cast<std::uint64_t>(received) &&
                       ingest.engine.counters().unlistened * 3 == static_cast<std::uint64_t>(received) &&
                       ingest.holdsLast(last) && node10.state() == NmtState::Operational &&
                       node11.state() == NmtState::Operational && !node10.lost() && !node11.lost();
  if (!correct) return state.SkipWithError("a frame was lost, misrouted, or a node is not seen operational");
  state.counters[figure] = benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
}

void BM_MixedIngest(benchmark::State& state) { mixedIngest(state, "engine.frames_per_s"); }
BENCHMARK(BM_MixedIngest);

// In real time: the threads' CPU times add up, the slots' frames go by the wall clock.
void BM_MixedIngest8Slots(benchmark::State& state) { mixedIngest(state, "engine.frames_per_s_8_slots"); }
BENCHMARK(BM_MixedIngest8Slots)->Threads(8)->UseRealTime();

}  // namespace
}  // namespace ostrel::canopen
