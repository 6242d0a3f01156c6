/*
 * Drives a plant from a master engine. The constructor puts one listener on each node's
 * error-control COB-ID. start() sends NMT start to every node and arms SYNC and the output timer.
 * Each output tick sends RPDO1 and RPDO2 to every node, with the pattern step taken from the write
 * count. Boot-ups are answered only while running.
 */
#include "sim/PlantMaster.h"

#include "canopen/PdoConfig.h"
#include "sim/Patterns.h"

namespace ostrel::sim {
namespace {

constexpr unsigned kDigitalOutputs = 16;  // RPDO1: two 8-bit groups
constexpr unsigned kAnalogOutputs = 4;    // RPDO2: four INTEGER16

}  // namespace

PlantMaster::PlantMaster(canopen::Engine& engine, PlantMasterConfig config)
    : engine_(engine),
      config_(std::move(config)),
      nmt_(engine),
      sync_(engine, {canopen::kDefaultSyncCobId, config_.syncPeriod, 0, 0}),
      outputTimer_(engine.timers(), [this](canopen::Micros now) { onOutputTick(now); }) {
  for (const std::uint8_t node : config_.nodes) {
    bootListeners_.push_back(std::make_unique<BootListener>(engine_, *this));
    // Each listener sits behind a unique_ptr, so its address stays fixed while the vector grows.
    bootListeners_.back()->listen(canopen::errorControlCobId(node));
  }
}

void PlantMaster::start() {
  running_ = true;
  startedAt_ = engine_.now();
  outputWrites_ = 0;
  for (const std::uint8_t node : config_.nodes) nmt_.command(canopen::NmtCommand::Start, node);
  if (config_.syncPeriod > canopen::Micros{0}) sync_.start();
  if (config_.outputPeriod > canopen::Micros{0}) outputTimer_.arm(startedAt_ + config_.outputPeriod);
}

void PlantMaster::stop() {
  running_ = false;
  sync_.stop();
  outputTimer_.cancel();
}

void PlantMaster::onErrorControl(const can::Frame& frame, canopen::Micros) {
  // Boot-up: one byte 0x00 on 0x700 + node ID; heartbeats carry the state instead.
  if (!running_ || frame.remote() || frame.size() != 1 || frame[0] != 0x00) return;
  // Error control uses 0x700 + node ID, so the subtraction gives the node that booted.
  nmt_.command(canopen::NmtCommand::Start, static_cast<std::uint8_t>(frame.id() - 0x700));
}

void PlantMaster::onOutputTick(canopen::Micros now) {
  // On the grid from start(); a late executor skips writes instead of bursting.
  const std::int64_t due = (now - startedAt_) / config_.outputPeriod;
  outputTimer_.arm(startedAt_ + config_.outputPeriod * (due + 1));
  for (const std::uint8_t node : config_.nodes) writeOutputs(node);
  ++outputWrites_;
}

void PlantMaster::writeOutputs(std::uint8_t nodeId) {
  // Every node gets the same step in one tick, since outputWrites_ is only incremented after the
  // loop.
  const std::uint64_t step = outputWrites_;
  const std::uint64_t digital = walkingBit(step, kDigitalOutputs);
  engine_.send(can::Frame::fromParts(canopen::defaultRpdoCobId(1, nodeId),
                                     {static_cast<std::uint8_t>(digital), static_cast<std::uint8_t>(digital >> 8)}, 2));
  std::array<std::uint8_t, 8> analog{};
  for (unsigned channel = 0; channel < kAnalogOutputs; ++channel) {
    const auto value = static_cast<std::uint16_t>(sawtooth(step, channel));
    analog[2 * channel] = static_cast<std::uint8_t>(value);
    analog[2 * channel + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  engine_.send(can::Frame::fromParts(canopen::defaultRpdoCobId(2, nodeId), analog, 8));
}

}  // namespace ostrel::sim
