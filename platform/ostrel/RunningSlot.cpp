#include "platform/ostrel/RunningSlot.h"

#include "log/Categories.h"
#include "platform/ostrel/LastError.h"
#include "platform/plovan/Controller.h"

namespace ostrel::library {

std::unique_ptr<RunningSlot> RunningSlot::create(const Start& start) {
  std::unique_ptr<RunningSlot> s(new RunningSlot(start));
  s->trace_ = FrameTrace::fromEnvironment();
  if (start.virtualTime) {
    auto network = std::make_unique<runtime::VirtualBusNetwork>(start.bitrate_bps);
    network->addEngine();  // kSlotEngine
    s->virtualNetwork_ = network.get();
    s->host_ = std::move(network);
    if (s->trace_)
      s->tap_ = std::make_unique<WireTap>(
          *s->virtualNetwork_, [trace = s->trace_.get(), slot = start.slot](
                                   const can::Frame& frame, canopen::Micros at) { trace->record(at, slot, frame); });
    // Of the bindings, only a replay has a meaning in virtual time: the trace plays in it.
    const SlotChoice choice = slotBinding(start.slot);
    if (isReplayBinding(choice.binding)) {
      auto source = openReplaySource(start.slot, choice);
      if (!source) return nullptr;
      s->replay_ = std::make_unique<TraceReplay>(*s->virtualNetwork_, std::move(*source));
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
  s->host_ = std::make_unique<runtime::ThreadedHost>(*bus, runtime::kSlotEngineOptions);
  return s;
}

bool RunningSlot::startServices() {
  host_->runOn(kSlotEngine, [this](canopen::Engine& engine) {
    master_ = std::make_unique<Master>(engine);
    if (isDevice())
      device_ = std::make_unique<DeviceSide>(engine, start_.ownNodeId, handlers_, plovan::Controller::instance());
  });
  // A replayed bus holds what was recorded, and no simulated device besides.
  return !start_.simulatedDevices || replay_ || startSimulatedNetwork();
}

bool RunningSlot::startSimulatedNetwork() {
  runtime::EngineHost* devicesHost = virtualNetwork_;
  if (devicesHost == nullptr) {
    can::SimulatedBus* wire = simulatedWire();
    if (wire == nullptr) return true;  // a real bus has real devices
    deviceThreads_ = std::make_unique<runtime::ThreadedHost>(*wire);
    devicesHost = deviceThreads_.get();
  }
  sim::NetworkOptions options;
  std::erase(options.devices, start_.ownNodeId);  // the module is that node itself
  const std::lock_guard lock(networkMutex_);
  network_ = std::make_unique<sim::SimulatedNetwork>(*devicesHost, options);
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
    deviceThreads_.reset();
  }
  if (!host_) return;
  host_->runOn(kSlotEngine, [this](canopen::Engine&) {
    device_.reset();
    master_.reset();
  });
}

}  // namespace ostrel::library
