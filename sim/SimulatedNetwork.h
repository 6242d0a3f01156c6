#pragma once
// The console's simulated network: CiA 401 I/O devices (node IDs 1..4 by default) described by
// the EDS we ship, and, on demand, a plant master that drives them (for a console that only
// listens) and a remote master that exercises the console's module when it is a device.
//
// Threads: construct, call and destroy on one thread (not a context of the host); the event hook
// runs on the contexts of the devices and masters, possibly several at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/EngineHost.h"
#include "sim/DeviceEvent.h"
#include "sim/PlantMaster.h"
#include "sim/RemoteMaster.h"
#include "sim/SimulatedIoDevice.h"

namespace ostrel::sim {

// The EDS of the simulated devices, eds/ostrel_io401.eds where ShippedData.h finds it.
std::filesystem::path shippedEds();

struct NetworkOptions {
  std::vector<std::uint8_t> devices{1, 2, 3, 4};
  std::filesystem::path eds = shippedEds();
  InputTiming timing{};
};

class SimulatedNetwork {
 public:
  using EventHook = std::function<void(const DeviceEvent&)>;
  using RemoteHook = std::function<void(const RemoteResult&)>;

  // The devices boot at once. When the EDS cannot be read, error() says why and the network is empty.
  SimulatedNetwork(runtime::EngineHost& host, const NetworkOptions& options, EventHook onEvent = {});
  ~SimulatedNetwork();
  SimulatedNetwork(const SimulatedNetwork&) = delete;
  SimulatedNetwork& operator=(const SimulatedNetwork&) = delete;

  const std::string& error() const { return error_; }
  std::size_t deviceCount() const { return devices_.size(); }
  const std::vector<std::uint8_t>& nodeIds() const { return nodeIds_; }

  // Runs f with device i on its context.
  void withDevice(std::size_t i, const std::function<void(SimulatedIoDevice&)>& f);

  void startPlantMaster(PlantMasterConfig config);
  void startRemoteMaster(RemoteMasterConfig config, RemoteHook onResult);
  void stopMasters();

 private:
  template <class T>
  struct Piece {
    std::size_t engine = 0;
    std::unique_ptr<T> object;
  };
  template <class T>
  void destroy(Piece<T>& piece);

  std::size_t masterEngine();

  runtime::EngineHost& host_;
  std::string error_;
  std::vector<Piece<SimulatedIoDevice>> devices_;
  std::vector<std::uint8_t> nodeIds_;
  Piece<PlantMaster> plant_;
  Piece<RemoteMaster> remote_;
  std::optional<std::size_t> masterEngine_;
};

}  // namespace ostrel::sim
