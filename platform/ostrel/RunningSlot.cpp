#include "platform/ostrel/RunningSlot.h"

#include "log/Categories.h"
#include "platform/ostrel/LastError.h"
#include "platform/ostrel/ThreadedRuntime.h"
#include "platform/ostrel/VirtualEngineHost.h"

namespace ostrel::library {

std::unique_ptr<RunningSlot> RunningSlot::create(const Start& start) {
  std::unique_ptr<RunningSlot> s(new RunningSlot(start));
  s->trace_ = FrameTrace::fromEnvironment();
  if (start.virtualTime) {
    auto runtime = std::make_unique<VirtualRuntime>(start.bitrate_bps);
    s->virtualRuntime_ = runtime.get();
    s->runtime_ = std::move(runtime);
    if (s->trace_)
      s->tap_ = std::make_unique<WireTap>(
          *s->virtualRuntime_, [trace = s->trace_.get(), slot = start.slot](
                                   const can::Frame& frame, canopen::Micros at) { trace->record(at, slot, frame); });
    // Of the bindings, only a replay has a meaning in virtual time: the trace plays in it.
    const SlotChoice choice = slotBinding(start.slot);
    if (isReplayBinding(choice.binding)) {
      auto source = readReplaySource(start.slot, choice);
      if (!source) return nullptr;
      s->replayHost_ = std::make_unique<VirtualEngineHost>(*s->virtualRuntime_);
      s->replay_ = std::make_unique<TraceReplay>(*s->replayHost_, std::move(*source));
    }
    return s;
  }
  s->bus_ = openSlotBus(start.slot, slotBinding(start.slot), start.bitrate_bps);
  if (!s->bus_) return nullptr;
  can::Bus* bus = &s->bus_->bus();
  if (s->trace_) {
    s->tracedBus_ = std::make_unique<TracedBus>(*bus, *s->trace_, start.slot);
    bus = s->tracedBus_.get();
  }
  s->runtime_ = std::make_unique<ThreadedRuntime>(*bus);
  return s;
}

bool RunningSlot::startServices() {
  runtime_->run([this] {
    master_ = std::make_unique<Master>(runtime_->engine());
    if (isDevice()) device_ = std::make_unique<DeviceSide>(runtime_->engine(), start_.ownNodeId, handlers_);
  });
  // A replayed bus holds what was recorded, and no simulated device besides.
  return !start_.simulatedDevices || replay_ || startSimulatedNetwork();
}

bool RunningSlot::startSimulatedNetwork() {
  if (virtualRuntime_ != nullptr)
    peerHost_ = std::make_unique<VirtualEngineHost>(*virtualRuntime_);
  else if (can::SimulatedBus* wire = simulatedWire())
    peerHost_ = std::make_unique<sim::ThreadedEngineHost>(*wire);
  else
    return true;  // a real bus has real devices
  sim::NetworkOptions options;
  std::erase(options.devices, start_.ownNodeId);  // the module is that node itself
  const std::lock_guard lock(networkMutex_);
  network_ = std::make_unique<sim::SimulatedNetwork>(*peerHost_, options);
  if (!network_->error().empty()) {  // the devices' EDS file is missing or broken
    explainFailure(lcSim, "slot " + std::to_string(start_.slot) + "'s simulated devices: " + network_->error());
    return false;
  }
  // A module that is a device gets a master on the bus that exercises it now and then.
  if (isDevice()) network_->startRemoteMaster({.nodeId = start_.ownNodeId}, {});
  return true;
}

void RunningSlot::startPlantMaster() {
  const std::lock_guard lock(networkMutex_);
  if (network_) network_->startPlantMaster({.nodes = network_->nodeIds()});
}

void RunningSlot::stopServices() {
  {
    const std::lock_guard lock(networkMutex_);
    network_.reset();
    peerHost_.reset();
  }
  if (!runtime_) return;
  runtime_->run([this] {
    device_.reset();
    master_.reset();
  });
}

}  // namespace ostrel::library
