/*
 * Builds the simulated network on an EngineHost: one engine per I/O device, plus one engine that
 * whichever master is running shares. Each device or master is created, used and destroyed inside
 * host_.runOn on its own engine. Piece pairs that engine's index with the object it owns. Starting
 * a master first destroys any running one. The destructor stops the masters before it destroys the
 * devices.
 */
#include "sim/SimulatedNetwork.h"

#include "sim/ShippedData.h"

namespace ostrel::sim {

std::filesystem::path shippedEds() { return shippedFile(std::filesystem::path("eds") / "ostrel_io401.eds"); }

SimulatedNetwork::SimulatedNetwork(runtime::EngineHost& host, const NetworkOptions& options, EventHook onEvent)
    : host_(host) {
  for (const std::uint8_t nodeId : options.devices) {
    // Each node loads the same EDS file again with its own node ID. A failed load sets error_ and
    // ends construction, and any devices already built stay in devices_.
    auto eds = canopen::loadEds(options.eds, nodeId);
    if (!eds.ok()) {
      error_ = options.eds.string() + ": " + eds.error().message;
      return;
    }
    Piece<SimulatedIoDevice> piece;
    piece.engine = host_.addEngine();
    host_.runOn(piece.engine, [&](canopen::Engine& engine) {
      piece.object = std::make_unique<SimulatedIoDevice>(engine, nodeId, std::move(eds.device()), options.timing);
      piece.object->setEventHook(onEvent);
      piece.object->boot();
    });
    // devices_ and nodeIds_ grow together, so index i of one matches index i of the other.
    devices_.push_back(std::move(piece));
    nodeIds_.push_back(nodeId);
  }
}

SimulatedNetwork::~SimulatedNetwork() {
  stopMasters();
  for (auto& device : devices_) destroy(device);
}

template <class T>
void SimulatedNetwork::destroy(Piece<T>& piece) {
  // Does nothing when the object is null, so stopping a master that never started, or stopping it
  // twice, is harmless.
  if (piece.object) host_.runOn(piece.engine, [&](canopen::Engine&) { piece.object.reset(); });
}

void SimulatedNetwork::withDevice(std::size_t i, const std::function<void(SimulatedIoDevice&)>& f) {
  // at() throws std::out_of_range for an i at or beyond deviceCount().
  Piece<SimulatedIoDevice>& piece = devices_.at(i);
  host_.runOn(piece.engine, [&](canopen::Engine&) { f(*piece.object); });
}

std::size_t SimulatedNetwork::masterEngine() {
  // The masters share one engine: only one of them runs at a time.
  if (!masterEngine_) masterEngine_ = host_.addEngine();
  return *masterEngine_;
}

void SimulatedNetwork::startPlantMaster(PlantMasterConfig config) {
  // Stopping first keeps the plant and remote masters from ever running together on the shared
  // engine.
  stopMasters();
  plant_.engine = masterEngine();
  host_.runOn(plant_.engine, [&](canopen::Engine& engine) {
    plant_.object = std::make_unique<PlantMaster>(engine, std::move(config));
    plant_.object->start();
  });
}

void SimulatedNetwork::startRemoteMaster(RemoteMasterConfig config, RemoteHook onResult) {
  stopMasters();
  remote_.engine = masterEngine();
  host_.runOn(remote_.engine, [&](canopen::Engine& engine) {
    remote_.object = std::make_unique<RemoteMaster>(engine, config, std::move(onResult));
    remote_.object->start();
  });
}

void SimulatedNetwork::stopMasters() {
  destroy(plant_);
  destroy(remote_);
}

}  // namespace ostrel::sim
