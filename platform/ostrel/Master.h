#pragma once
// The CANopen master of one slot: the nodes it supervises, SDO transfers, PDO data, EMCY and
// SYNC producers. Everything here is asynchronous and runs on the slot's engine thread; the
// library's C operations post to it and wait for the callbacks. What a monitor reads many times a
// second (node states, EMCY records, the PDO store) is also readable from any thread, under a
// lock of its own, without a round trip to the engine thread.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "canopen/EmcyConsumer.h"
#include "canopen/NodeSupervisor.h"
#include "canopen/SyncProducer.h"
#include "ostrel/Ostrel.h"
#include "platform/ostrel/PdoStore.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/SdoQueue.h"

namespace ostrel::library {

struct PdoDeclaration {
  PdoDirection direction = PdoDirection::Transmit;
  std::uint16_t cobId = 0;
  std::uint8_t mappedBytes = 0;
};

struct NodeSetup {
  bool active = true;                     // probe, supervise and start the node; else only listen
  canopen::Micros responseTime{200'000};  // for the probe of 0x1000
  std::vector<PdoDeclaration> pdos{};     // kept in the PDO store once the node is added
  std::uint16_t emcyCobId = 0;            // 0: none
};

// The CiA 301 default transmit PDOs of a node: 0x180, 0x280, 0x380, 0x480 + node ID.
std::vector<PdoDeclaration> defaultTransmitPdos(std::uint8_t nodeId);

class Master {
 public:
  struct Timing {
    canopen::Micros sdoTimeout{1'000'000};
    // How long a supervised node may stay silent before it counts as lost.
    canopen::Micros supervisionTime{1'500'000};
  };
  struct EmcyRecord {
    std::array<std::uint8_t, 8> data{};
    std::uint8_t arrivedSinceRead = 0;
  };
  struct SyncEntry {
    std::uint16_t cobId = 0;
    std::uint16_t period_ms = 0;
    std::uint32_t remaining = 0;  // 0 for a producer without end
    std::uint64_t late = 0;       // SYNCs sent late, and periods skipped (SyncProducer)
    std::uint64_t skipped = 0;
  };
  using Done = std::function<void(ResultCode)>;
  using SdoDone = std::function<void(const canopen::SdoResult&)>;
  using RemoteDone = std::function<void(ResultCode, const PdoSnapshot&)>;

  // The callers' buffers (include/ostrel/Ostrel.h).
  static constexpr std::size_t kSdoMaxUpload = OSTREL_SDO_READ_MAX;
  static constexpr std::size_t kSyncTableSize = OSTREL_SYNC_TABLE;

  explicit Master(canopen::Engine& engine);
  ~Master();
  Master(const Master&) = delete;
  Master& operator=(const Master&) = delete;

  canopen::Engine& engine() { return engine_; }
  void setListenOnly() { engine_.setListenOnly(true); }
  bool listenOnly() const { return engine_.listenOnly(); }
  void setTiming(Timing timing) { timing_ = timing; }
  const Timing& timing() const { return timing_; }

  // Nodes. An active add probes 0x1000 within the response time (else NodeNotAnswering), sets up
  // heartbeat consumption (or guarding), and starts the node.
  void addNode(std::uint8_t nodeId, NodeSetup setup, Done done);
  ResultCode removeNode(std::uint8_t nodeId);
  // Any thread.
  bool hasNode(std::uint8_t nodeId) const;
  ResultCode nodeState(std::uint8_t nodeId, std::uint8_t& state) const;

  // SDO transfers with any node, one at a time per node.
  void sdoUpload(std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub, SdoDone done);
  void sdoDownload(std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub, std::vector<std::uint8_t> data,
                   SdoDone done);

  // PDOs.
  ResultCode declarePdo(std::uint8_t nodeId, const PdoDeclaration& pdo);
  PdoStore& pdoStore() { return pdos_; }
  ResultCode sendPdo(std::uint16_t cobId, std::span<const std::uint8_t> data);
  // Sends an RTR for cobId and reports the next data frame on it, or NoAnswer after the SDO timeout.
  void requestPdo(std::uint16_t cobId, RemoteDone done);

  // EMCY.
  ResultCode setEmcyCobId(std::uint8_t nodeId, std::uint16_t cobId);
  // Any thread, as takeEmcy().
  ResultCode emcyCobId(std::uint8_t nodeId, std::uint16_t& cobId) const;
  // The last EMCY of the node; NothingReceived while none has arrived.
  ResultCode takeEmcy(std::uint8_t nodeId, EmcyRecord& record);

  // SYNC producers: at most kSyncTableSize running at once, one per COB-ID (starting one on a
  // COB-ID in the table replaces that entry, restarted); finished ones leave the table.
  ResultCode startSync(std::uint16_t cobId, canopen::Micros period, std::uint32_t count);
  std::vector<SyncEntry> syncTable();

 private:
  // The map and these fields change on the engine thread under viewMutex_, and are read by other
  // threads under it.
  struct Node {
    std::unique_ptr<canopen::NodeSupervisor> supervisor;
    std::uint16_t emcyCobId = 0;
    std::optional<EmcyRecord> emcy;
    std::optional<std::uint8_t> heard;  // the supervisor's last state, as a state code
    bool lost = false;
    bool ready = false;  // the add has completed
    std::uint64_t generation = 0;
  };
  struct RemoteRequest;

  SdoQueue& sdo(std::uint8_t nodeId);
  // The steps of an active add; each checks that the node was not removed meanwhile.
  void probe(std::uint8_t nodeId, std::uint64_t generation, NodeSetup setup, Done done);
  void superviseAndStart(std::uint8_t nodeId, std::uint64_t generation, NodeSetup setup, Done done);
  enum class Supervision : std::uint8_t { Heartbeat, Guarding };
  // time: the heartbeat consumer time, or the guarding life time.
  void finishAdd(std::uint8_t nodeId, const NodeSetup& setup, Supervision supervision, canopen::Micros time,
                 const Done& done);
  Node* current(std::uint8_t nodeId, std::uint64_t generation);
  // Copies a supervisor's news into the node's readable state.
  void publishState(std::uint8_t nodeId);
  void onEmcy(const canopen::EmcyMessage& message);
  void pruneSyncTable();

  canopen::Engine& engine_;
  Timing timing_;
  mutable std::mutex viewMutex_;
  PdoStore pdos_;
  canopen::EmcyConsumer emcy_;
  std::map<std::uint8_t, Node> nodes_;
  std::map<std::uint8_t, std::unique_ptr<SdoQueue>> sdo_;
  std::vector<std::unique_ptr<canopen::SyncProducer>> sync_;
  std::vector<std::unique_ptr<RemoteRequest>> remotes_;
  std::uint64_t generations_ = 0;
};

}  // namespace ostrel::library
