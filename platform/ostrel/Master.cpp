/*
 * Implements one slot's CANopen master: adding and removing nodes, a SDO queue per node, PDO sends
 * and remote requests, EMCY records and SYNC producers. An active add is a chain of SDO callbacks
 * (addNode, probe, superviseAndStart, finishAdd). At each step, current() checks that the node's
 * generation is unchanged, so a node removed or re-added meanwhile ends the chain with
 * NodeNotAdded. Entries in nodes_ are created and changed under viewMutex_, the same lock that
 * hasNode, nodeState, emcyCobId and takeEmcy take to read them. RemoteRequest objects are owned by
 * remotes_ and erase themselves from it once their answer or timeout arrives.
 */
#include "platform/ostrel/Master.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "canopen/NmtMaster.h"
#include "canopen/PdoConfig.h"
#include "log/Categories.h"

namespace ostrel::library {

using canopen::Micros;

std::vector<PdoDeclaration> defaultTransmitPdos(std::uint8_t nodeId) {
  std::vector<PdoDeclaration> pdos;
  for (std::uint8_t pdo = 1; pdo <= 4; ++pdo)
    pdos.push_back({PdoDirection::Transmit, canopen::defaultTpdoCobId(pdo, nodeId), 0});  // mapping unknown
  return pdos;
}

// An RTR waiting for its answer: the next data frame on the COB-ID, or the timeout.
struct Master::RemoteRequest final : canopen::FrameListener {
  // The timer's callback ends the request with NoAnswer and an empty snapshot; requestPdo arms it
  // and subscribes the object.
  RemoteRequest(Master& m, RemoteDone d)
      : master(m),
        done(std::move(d)),
        timer(m.engine_.timers(), [this](Micros) { finish(ResultCode::NoAnswer, {}); }) {}
  // Unsubscribing in the destructor covers requests still waiting when remotes_ is destroyed along
  // with the Master.
  ~RemoteRequest() { master.engine_.unsubscribe(*this); }
  void onFrame(const can::Frame& frame, Micros) override {
    if (frame.remote()) return;  // our own request, or another master's
    // The first data frame on the COB-ID answers the request, with its bytes and its real length.
    finish(ResultCode::Ok, PdoSnapshot{frame.padded(), frame.size(), true});
  }
  void finish(ResultCode code, const PdoSnapshot& answer) {
    master.engine_.unsubscribe(*this);
    timer.cancel();
    // done is moved into a local before erase_if, because erasing destroys this object and its
    // members; nothing touches a member after that line. Unsubscribing and cancelling first keep
    // any frame or timeout from reaching the object.
    const RemoteDone report = std::exchange(done, {});
    std::erase_if(master.remotes_, [this](const auto& r) { return r.get() == this; });  // destroys this
    report(code, answer);
  }
  Master& master;
  RemoteDone done;
  canopen::Timer timer;
};

Master::Master(canopen::Engine& engine)
    : engine_(engine), pdos_(engine, viewMutex_), emcy_(engine, [this](const canopen::EmcyMessage& m) { onEmcy(m); }) {}

Master::~Master() = default;

// One queue per node ID is created on first use, whether or not the node was added; removeNode
// does not drop it.
SdoQueue& Master::sdo(std::uint8_t nodeId) {
  auto& queue = sdo_[nodeId];
  if (!queue) queue = std::make_unique<SdoQueue>(engine_, nodeId, kSdoMaxUpload);
  return *queue;
}

void Master::sdoUpload(std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub, SdoDone done) {
  // The timeout is read from timing_ when the transfer is queued, so setTiming affects only later
  // transfers.
  sdo(nodeId).upload(index, sub, timing_.sdoTimeout, std::move(done));
}

void Master::sdoDownload(std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub, std::vector<std::uint8_t> data,
                         SdoDone done) {
  sdo(nodeId).download(index, sub, std::move(data), timing_.sdoTimeout, std::move(done));
}

bool Master::hasNode(std::uint8_t nodeId) const {
  const std::lock_guard lock(viewMutex_);
  const auto it = nodes_.find(nodeId);
  // A node still being added has an entry with ready false, so it counts as absent here.
  return it != nodes_.end() && it->second.ready;
}

Master::Node* Master::current(std::uint8_t nodeId, std::uint64_t generation) {
  const auto it = nodes_.find(nodeId);
  // Null when the node was removed, or removed and re-added under a newer generation, since the
  // step began.
  return it != nodes_.end() && it->second.generation == generation ? &it->second : nullptr;
}

void Master::addNode(std::uint8_t nodeId, NodeSetup setup, Done done) {
  // Listen-only refuses only active adds, which send SDOs and NMT; a passive add is still allowed.
  if (setup.active && listenOnly()) return done(ResultCode::ListenOnly);
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(viewMutex_);
    // The entry exists from the start of an add, so a second add of the same ID during the probe
    // is refused.
    if (nodes_.count(nodeId) != 0) return done(ResultCode::NodeAlreadyAdded);  // added, or being added
    // generations_ grows with every add. For example: add (generation 1), remove, add (generation
    // 2); a late callback from generation 1 then finds a mismatch.
    generation = nodes_[nodeId].generation = ++generations_;
  }
  // A passive node is only heard: it counts as lost after the supervision time without a heartbeat.
  if (!setup.active) return finishAdd(nodeId, setup, Supervision::Heartbeat, timing_.supervisionTime, done);
  probe(nodeId, generation, std::move(setup), std::move(done));
}

void Master::probe(std::uint8_t nodeId, std::uint64_t generation, NodeSetup setup, Done done) {
  // Device type (0x1000) is mandatory in every CANopen node: any answer, an abort included,
  // shows that the node is there. The time is read first: the answer's lambda takes setup, and
  // the order in which a call's arguments are evaluated is unspecified.
  const Micros responseTime = setup.responseTime;
  sdo(nodeId).upload(0x1000, 0, responseTime,
                     [=, this, setup = std::move(setup), done = std::move(done)](const canopen::SdoResult& r) mutable {
                       if (current(nodeId, generation) == nullptr) return done(ResultCode::NodeNotAdded);
                       // An abort from the node still proves it is there. Any other failure, such
                       // as a timeout, erases the half-added entry so the ID can be added again.
                       if (!r.ok() && !r.abortedByPeer) {
                         const std::lock_guard lock(viewMutex_);
                         nodes_.erase(nodeId);
                         return done(ResultCode::NodeNotAnswering);
                       }
                       superviseAndStart(nodeId, generation, std::move(setup), std::move(done));
                     });
}

void Master::superviseAndStart(std::uint8_t nodeId, std::uint64_t generation, NodeSetup setup, Done done) {
  // Heartbeat when the node produces one (consumer time 1.5 x its period); otherwise ask it to
  // produce one at 2/3 of the supervision time; a node that refuses is guarded instead.
  sdo(nodeId).upload(
      0x1017, 0, timing_.sdoTimeout,
      [=, this, setup = std::move(setup), done = std::move(done)](const canopen::SdoResult& r) mutable {
        if (current(nodeId, generation) == nullptr) return done(ResultCode::NodeNotAdded);
        // A two-byte, non-zero 0x1017 means the node already produces heartbeats, with the period
        // in ms, little-endian.
        if (r.ok() && r.data.size() == 2 && (r.data[0] | r.data[1]) != 0) {
          // Example: bytes E8 03 give 1000 ms, so the consumer time is 1000000 + 500000 = 1500000
          // us.
          const Micros period{1000 * (r.data[0] | (r.data[1] << 8))};
          return finishAdd(nodeId, setup, Supervision::Heartbeat, period + period / 2, done);
        }
        const Micros supervision = timing_.supervisionTime;
        // Microseconds times 2/3, converted to ms: 1500000 us gives 1000 ms. The clamp keeps the
        // value between 1 and the 16-bit maximum.
        const auto producer_ms =
            static_cast<std::uint16_t>(std::clamp<std::int64_t>(supervision.count() * 2 / 3000, 1, 0xFFFF));
        sdo(nodeId).download(
            0x1017, 0, {static_cast<std::uint8_t>(producer_ms), static_cast<std::uint8_t>(producer_ms >> 8)},
            timing_.sdoTimeout,
            [=, this, setup = std::move(setup), done = std::move(done)](const canopen::SdoResult& w) mutable {
              if (current(nodeId, generation) == nullptr) return done(ResultCode::NodeNotAdded);
              // The node accepted the producer time, so its heartbeat is consumed with the full
              // supervision time, 1.5 times what was written.
              if (w.ok()) return finishAdd(nodeId, setup, Supervision::Heartbeat, supervision, done);
              // The write failed or was refused, so the node is guarded instead.
              finishAdd(nodeId, setup, Supervision::Guarding, supervision, done);
            });
      });
}

void Master::finishAdd(std::uint8_t nodeId, const NodeSetup& setup, Supervision supervision, Micros time,
                       const Done& done) {
  // On each supervision event, the callback copies the supervisor's state into nodes_ under
  // viewMutex_.
  auto supervisor = std::make_unique<canopen::NodeSupervisor>(
      engine_, nodeId, [this](std::uint8_t id, canopen::SupervisionEvent, Micros) { publishState(id); });
  // Heartbeat with a consumer time of 0 only follows the states; guarding polls three times
  // within the supervision time.
  if (supervision == Supervision::Heartbeat)
    supervisor->superviseHeartbeat(time);
  else
    supervisor->superviseGuarding(time / 3, 3);
  for (const PdoDeclaration& pdo : setup.pdos) pdos_.declare(nodeId, pdo.direction, pdo.cobId, pdo.mappedBytes);
  {
    const std::lock_guard lock(viewMutex_);
    // For a passive add, addNode calls this directly, so the entry it just created is the one
    // filled here.
    Node& node = nodes_[nodeId];
    node.supervisor = std::move(supervisor);
    node.ready = true;
  }
  // Called after ready is set, because setEmcyCobId refuses nodes that are not ready.
  if (setup.emcyCobId != 0) setEmcyCobId(nodeId, setup.emcyCobId);
  // Only an active node is sent NMT Start; a passive one is only heard.
  if (setup.active) canopen::NmtMaster(engine_).command(canopen::NmtCommand::Start, nodeId);
  done(ResultCode::Ok);
}

ResultCode Master::removeNode(std::uint8_t nodeId) {
  std::unique_ptr<canopen::NodeSupervisor> supervisor;  // destroyed outside the lock
  {
    const std::lock_guard lock(viewMutex_);
    const auto it = nodes_.find(nodeId);
    if (it == nodes_.end()) return ResultCode::NodeNotAdded;
    // Dropping the watch means the removed node's COB-ID no longer feeds onEmcy.
    if (it->second.emcyCobId != 0) emcy_.unwatch(it->second.emcyCobId);
    supervisor = std::move(it->second.supervisor);
    // Erasing also stops any add in progress: its next step sees current() return null.
    nodes_.erase(it);
  }
  pdos_.dropNode(nodeId);
  return ResultCode::Ok;
}

void Master::publishState(std::uint8_t nodeId) {
  const std::lock_guard lock(viewMutex_);
  const auto it = nodes_.find(nodeId);
  if (it == nodes_.end() || !it->second.supervisor) return;
  Node& node = it->second;
  // heard keeps its previous value while the supervisor reports no state.
  node.lost = node.supervisor->lost();
  if (const auto state = node.supervisor->state()) node.heard = static_cast<std::uint8_t>(*state);
}

ResultCode Master::nodeState(std::uint8_t nodeId, std::uint8_t& state) const {
  const std::lock_guard lock(viewMutex_);
  const auto it = nodes_.find(nodeId);
  if (it == nodes_.end() || !it->second.ready) return ResultCode::NodeNotAdded;
  // lost is checked before heard, so a silent node reports NodeLost even with a last known state.
  if (it->second.lost) return ResultCode::NodeLost;
  if (!it->second.heard) return ResultCode::NodeStateUnknown;
  state = *it->second.heard;
  return ResultCode::Ok;
}

ResultCode Master::declarePdo(std::uint8_t nodeId, const PdoDeclaration& pdo) {
  if (!hasNode(nodeId)) return ResultCode::NodeNotAdded;
  // A declaration the store refuses is reported as InvalidCobId.
  return pdos_.declare(nodeId, pdo.direction, pdo.cobId, pdo.mappedBytes) ? ResultCode::Ok : ResultCode::InvalidCobId;
}

ResultCode Master::sendPdo(std::uint16_t cobId, std::span<const std::uint8_t> data) {
  if (listenOnly()) return ResultCode::ListenOnly;
  auto frame = can::Frame::make(cobId, data);
  // An empty result from Frame::make is reported as InvalidLength.
  if (!frame) return ResultCode::InvalidLength;
  engine_.send(*frame);
  return ResultCode::Ok;
}

void Master::requestPdo(std::uint16_t cobId, RemoteDone done) {
  if (listenOnly()) return done(ResultCode::ListenOnly, {});
  // CiA 301: the request's DLC is the PDO's length.
  const std::uint8_t length = pdos_.requestLength(cobId);
  auto request = std::make_unique<RemoteRequest>(*this, std::move(done));
  // The subscription and timer are set before the RTR goes out, so an answer arriving right after
  // the send is caught; the wait uses the SDO timeout.
  engine_.subscribe(cobId, *request);
  request->timer.arm(engine_.now() + timing_.sdoTimeout);
  remotes_.push_back(std::move(request));
  engine_.send(can::Frame::fromParts(cobId, {}, length, true));
}

ResultCode Master::setEmcyCobId(std::uint8_t nodeId, std::uint16_t cobId) {
  const std::lock_guard lock(viewMutex_);
  const auto it = nodes_.find(nodeId);
  if (it == nodes_.end() || !it->second.ready) return ResultCode::NodeNotAdded;
  // 0 clears the EMCY COB-ID; any other value up to can::kMaxId replaces the previous watch.
  if (cobId > can::kMaxId) return ResultCode::InvalidCobId;
  if (it->second.emcyCobId != 0) emcy_.unwatch(it->second.emcyCobId);
  it->second.emcyCobId = cobId;
  if (cobId != 0) emcy_.watch(cobId, nodeId);
  return ResultCode::Ok;
}

ResultCode Master::emcyCobId(std::uint8_t nodeId, std::uint16_t& cobId) const {
  const std::lock_guard lock(viewMutex_);
  const auto it = nodes_.find(nodeId);
  if (it == nodes_.end() || !it->second.ready) return ResultCode::NodeNotAdded;
  cobId = it->second.emcyCobId;
  return ResultCode::Ok;
}

ResultCode Master::takeEmcy(std::uint8_t nodeId, EmcyRecord& record) {
  const std::lock_guard lock(viewMutex_);
  const auto it = nodes_.find(nodeId);
  if (it == nodes_.end() || !it->second.ready) return ResultCode::NodeNotAdded;
  if (!it->second.emcy) return ResultCode::NothingReceived;
  record = *it->second.emcy;
  // Reading resets the count but keeps the record, so a later take returns the same bytes with a
  // count of 0.
  it->second.emcy->arrivedSinceRead = 0;
  return ResultCode::Ok;
}

void Master::onEmcy(const canopen::EmcyMessage& m) {
  const std::lock_guard lock(viewMutex_);
  const auto it = nodes_.find(m.nodeId);
  if (it == nodes_.end()) return;
  auto& record = it->second.emcy;
  // The newest EMCY replaces the record; only the arrival count carries over.
  const std::uint8_t arrived = record ? record->arrivedSinceRead : 0;
  record = EmcyRecord{};
  // CiA 301 EMCY: error code (LE), error register, five manufacturer bytes.
  record->data = {static_cast<std::uint8_t>(m.errorCode),
                  static_cast<std::uint8_t>(m.errorCode >> 8),
                  m.errorRegister,
                  m.manufacturer[0],
                  m.manufacturer[1],
                  m.manufacturer[2],
                  m.manufacturer[3],
                  m.manufacturer[4]};
  // The count saturates: at 0xFF it stays 0xFF instead of wrapping to 0.
  record->arrivedSinceRead = arrived == 0xFF ? arrived : static_cast<std::uint8_t>(arrived + 1);
}

void Master::pruneSyncTable() {
  // Finished producers are dropped before the table's space is checked or its entries listed.
  std::erase_if(sync_, [](const auto& p) { return !p->running(); });
}

ResultCode Master::startSync(std::uint16_t cobId, Micros period, std::uint32_t count) {
  if (listenOnly()) return ResultCode::ListenOnly;
  const canopen::SyncProducer::Config config{.cobId = cobId, .period = period, .count = count};
  switch (canopen::SyncProducer::check(config)) {
    case canopen::SyncProducer::Error::None: break;
    case canopen::SyncProducer::Error::InvalidCobId: return ResultCode::InvalidCobId;
    default: return ResultCode::InvalidArgument;
  }
  pruneSyncTable();
  // Two producers on one COB-ID never make sense on a bus (SYNC twice as often, or worse): a
  // producer already on it gives way to the new period and count, started afresh in its place.
  const auto same = std::ranges::find_if(sync_, [&](const auto& p) { return p->config().cobId == cobId; });
  // Replacing an entry needs no free space, so with the table full, restarting an existing COB-ID
  // still succeeds.
  if (same == sync_.end() && sync_.size() >= kSyncTableSize) return ResultCode::TableFull;
  auto producer = std::make_unique<canopen::SyncProducer>(engine_, config);
  // Said at most once a second, so that a machine that holds the engine up is not also flooded.
  producer->onMiss([this, lastSaid = std::optional<Micros>()](const canopen::SyncProducer& p) mutable {
    // lastSaid lives in each producer's mutable lambda, so the once-a-second limit applies per
    // producer.
    if (lastSaid && engine_.now() - *lastSaid < std::chrono::seconds(1)) return;
    lastSaid = engine_.now();
    qCWarning(lcCanopen,
              "SYNC 0x%03X every %lld us: %llu periods skipped and %llu sent late since it started: the engine "
              "thread was held up (real-time scheduling helps: see the README)",
              p.config().cobId, static_cast<long long>(p.config().period.count()),
              static_cast<unsigned long long>(p.skipped()), static_cast<unsigned long long>(p.late()));
  });
  producer->start();
  // Assigning over *same destroys the producer that held the entry, keeping its place in the
  // table.
  if (same != sync_.end())
    *same = std::move(producer);
  else
    sync_.push_back(std::move(producer));
  return ResultCode::Ok;
}

std::vector<Master::SyncEntry> Master::syncTable() {
  pruneSyncTable();
  std::vector<SyncEntry> table;
  for (const auto& p : sync_)
    table.push_back({p->config().cobId, static_cast<std::uint16_t>(p->config().period.count() / 1000), p->remaining(),
                     p->late(), p->skipped()});
  return table;
}

}  // namespace ostrel::library
