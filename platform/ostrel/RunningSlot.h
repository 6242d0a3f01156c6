#pragma once
// A started slot: its bus, the host its engine runs on, and on that engine the slot's Master
// and, with an own node ID, its DeviceSide calling the installed C handlers. The operations
// reach the Master only through onEngine() and await().

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "platform/ostrel/DeviceSide.h"
#include "platform/ostrel/FrameTrace.h"
#include "platform/ostrel/InstalledHandlers.h"
#include "platform/ostrel/Master.h"
#include "platform/ostrel/SlotBinding.h"
#include "platform/ostrel/TraceReplay.h"
#include "platform/ostrel/TracedBus.h"
#include "platform/ostrel/WireTap.h"
#include "runtime/EngineHost.h"
#include "runtime/ThreadedHost.h"
#include "runtime/VirtualBusNetwork.h"
#include "sim/SimulatedNetwork.h"

namespace ostrel::library {

class RunningSlot {
 public:
  struct Start {
    std::uint8_t slot = 0;
    std::uint8_t ownNodeId = 0;  // 0: no device side
    std::uint32_t bitrate_bps = 0;
    bool virtualTime = false;  // a VirtualBusNetwork, else the slot's binding on a ThreadedHost
    // The simulated network's devices join a simulated bus (or the virtual one); never a real bus.
    bool simulatedDevices = false;
  };

  // nullptr when the slot's binding gives no bus.
  static std::unique_ptr<RunningSlot> create(const Start& start);
  ~RunningSlot() { stopServices(); }
  RunningSlot(const RunningSlot&) = delete;
  RunningSlot& operator=(const RunningSlot&) = delete;

  // Creates the Master and the DeviceSide on the engine context, and the simulated network's
  // devices; false when those cannot be (their EDS file is unreadable). Once the slot is
  // reachable through the slot table: handlers may call in as soon as the DeviceSide exists.
  bool startServices();
  // Destroys them on the engine context: once this returns no handler runs or will run. Called
  // while the slot is still reachable, since a handler running meanwhile may call in. The
  // simulated network goes first.
  void stopServices();
  // A listening console's bus gets a plant master that drives the simulated devices.
  void startPlantMaster();

  bool isDevice() const { return start_.ownNodeId != 0; }
  std::uint32_t bitrate_bps() const { return start_.bitrate_bps; }
  InstalledHandlers& handlers() { return handlers_; }
  runtime::VirtualBusNetwork* virtualNetwork() { return virtualNetwork_; }
  can::SimulatedBus* simulatedWire() { return bus_ ? bus_->simulatedWire() : nullptr; }

  // Runs f(master, device) on the engine context and returns its result; device is nullptr on a
  // slot without an own node ID.
  template <class F>
  auto onEngine(F&& f) {
    using R = std::invoke_result_t<F, Master&, DeviceSide*>;
    std::optional<R> result;
    host_->runOn(kSlotEngine, [&](canopen::Engine&) { result.emplace(f(*master_, device_.get())); });
    return std::move(*result);
  }

  // Runs f(master) on the calling thread, for what the Master lets any thread read (its view).
  template <class F>
  auto view(F&& f) {
    return f(*master_);
  }

  // Starts an asynchronous Master operation, start(master, report), and waits for what it
  // reports; `stopped` when the engine stopped answering. Never inside a handler of this slot.
  template <class R, class F>
  R await(R stopped, F&& start) {
    std::optional<R> r =
        host_->await<R>(kSlotEngine, [&](std::function<void(R)> report) { start(*master_, std::move(report)); });
    return r ? std::move(*r) : std::move(stopped);
  }

 private:
  // The slot's own engine is the first of its host.
  static constexpr std::size_t kSlotEngine = 0;

  bool startSimulatedNetwork();
  explicit RunningSlot(const Start& start) : start_(start), handlers_(start.slot, start.ownNodeId) {}

  const Start start_;
  // Declared in the order of need: each outlives what follows it.
  std::shared_ptr<FrameTrace> trace_;
  std::unique_ptr<SlotBus> bus_;          // real time
  std::unique_ptr<TracedBus> tracedBus_;  // real time, traced
  std::unique_ptr<runtime::EngineHost> host_;
  runtime::VirtualBusNetwork* virtualNetwork_ = nullptr;  // host_, in virtual time
  std::unique_ptr<WireTap> tap_;                          // virtual time, traced
  std::unique_ptr<TraceReplay> replay_;                   // virtual time, bound to a replay
  InstalledHandlers handlers_;
  std::unique_ptr<Master> master_;      // engine context
  std::unique_ptr<DeviceSide> device_;  // engine context
  // The simulated network is used from API threads (listen mode) and stopped at shutdown; its
  // engines never call into the slot, so holding this while it works cannot deadlock.
  std::mutex networkMutex_;
  // The devices' own threads in real time; in virtual time they join host_.
  std::unique_ptr<runtime::ThreadedHost> deviceThreads_;
  std::unique_ptr<sim::SimulatedNetwork> network_;
};

}  // namespace ostrel::library
