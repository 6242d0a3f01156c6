// libFuzzer target for the master library as a hostile bus and a program reach it: slot 0 in
// virtual time, a device itself (node 0x20) with C handlers installed, an honest node 3 added
// actively, node 5 added passively, and a peer that sends what the input says, at once or as the
// answer to the next frame it hears. The input is a script (see Step below): frames, time
// passing, the calls a program makes, and what the handlers do with the requests they get.
//
// Every buffer handed to the library has exactly its documented size, so a write past it shows
// under AddressSanitizer; every result must be a code of the library's table, and what the
// library reports along with it must fit the code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "canopen/EveryCobIdListener.h"
#include "canopen/NmtSlave.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/SdoServer.h"
#include "canopen/Tpdo.h"
#include "fuzz/support/FuzzInput.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/SimulatedNetwork.h"
#include "platform/ostrel/Testing.h"

namespace {

using namespace ostrel;
using library::ResultCode;
using library::toCode;
using namespace std::chrono_literals;

constexpr std::uint8_t kSlot = 0;
constexpr std::uint8_t kMode = 1;
constexpr std::uint8_t kOwnNode = 0x20;
constexpr std::uint8_t kHonestNode = 3;
constexpr std::uint8_t kPassiveNode = 5;

// A script: one header byte (the bit-rate index in bits 0..2, 0 being 10 kbit/s; bit 7: the slot is
// no device), then steps, each an op byte (low nibble the step, high nibble its variant) and its operands.
enum class Step : std::uint8_t {
  Frame,     // id high bits in the variant, id low byte, flags (0x10 RTR, low nibble DLC), data
  Answer,    // as Frame, sent when the peer next hears a frame from someone else
  Time,      // one byte: that many 2 ms pass
  SdoRead,   // node, index (LE), sub
  SdoWrite,  // node, index (LE), sub, length (low 3 bits), data
  Pdo,       // variant 0 read, 1 remote request, 2 write (length, data); COB-ID (LE)
  Node,      // variant selects the call (see nodeCall); node, then its operands
  Handlers,  // installed mask (read, write, output, remote), SDO behaviour, value
  Sync,      // variant 0 SyncSend (COB-ID, period, count), 1 SyncListGet, 2 SlowRateTune, 3 listen
};
constexpr std::uint8_t kSteps = 9;

[[noreturn]] void fail(const char* what, std::uint16_t code) {
  std::fprintf(stderr, "library fuzz: %s: %u\n", what, code);
  std::abort();
}

void require(bool holds, const char* what, std::uint16_t code = 0) {
  if (!holds) fail(what, code);
}

// Every result a caller can be given is in the table of docs/library.md.
std::uint16_t known(std::uint16_t code) {
  require(code <= toCode(ResultCode::OutOfResources), "result outside the library's table", code);
  return code;
}

bool is(std::uint16_t code, ResultCode r) { return code == toCode(r); }

// A buffer of exactly n bytes on the heap: the sanitizer sees the first byte past it.
template <class T = std::uint8_t>
std::unique_ptr<T[]> exactly(std::size_t n) {
  return std::make_unique<T[]>(n);
}

// What the installed handlers do with the SDO requests they get.
enum class Behaviour : std::uint8_t {
  Answer,           // a read with `value` % 56 bytes (0 and above 52 are refused), a write confirmed
  Abort,            // with abort code 0x0800'00xx, xx = value
  LeaveUnanswered,  // the library aborts it
  AnswerElsewhere,  // answers another sub-index: refused, so unanswered
  AnswerTwice,      // the second answer is refused
  CallAround,       // calls what a handler may and may not call, then answers
};
constexpr std::uint8_t kBehaviours = 6;

struct HandlerPlan {
  Behaviour behaviour = Behaviour::Answer;
  std::uint8_t value = 4;
  std::int32_t port = -1;
};
HandlerPlan plan;

void callAround() {
  // Operations that wait for the engine would wait for the handler itself.
  std::uint32_t length = 0;
  auto data = exactly(OSTREL_SDO_READ_MAX);
  require(is(known(Ostrel_SdoRead(kSlot, kHonestNode, 0x1000, 0, &length, data.get(), kMode)), ResultCode::InHandler),
          "SdoRead inside a handler");
  require(is(known(Ostrel_NodeAdd(kSlot, 9, 1, 0, 100, kMode)), ResultCode::InHandler), "NodeAdd inside a handler");
  require(is(known(Ostrel_MasterShutdown(kSlot)), ResultCode::InHandler), "MasterShutdown inside a handler");
  require(is(known(Ostrel_MasterInit(1, plan.port, 0, 7, kMode)), ResultCode::InHandler),
          "MasterInit inside a handler");
  std::uint8_t ready = 0, pdoLength = 0, state = 0;
  auto pdo = exactly(OSTREL_PDO_MAX);
  require(is(known(Ostrel_PdoRemote(kSlot, 0x183, &pdoLength, pdo.get(), kMode)), ResultCode::InHandler),
          "PdoRemote inside a handler");
  // Another slot's engine might be waiting for this one.
  require(is(known(Ostrel_PdoRead(1, 0x183, &ready, &pdoLength, pdo.get(), kMode)), ResultCode::InHandler),
          "another slot inside a handler");
  // What needs no wait works.
  const std::uint16_t read = known(Ostrel_PdoRead(kSlot, 0x183, &ready, &pdoLength, pdo.get(), kMode));
  require(!is(read, ResultCode::Ok) || pdoLength <= OSTREL_PDO_MAX, "PdoRead length inside a handler", read);
  known(Ostrel_NodeStateGet(kSlot, kHonestNode, &state, kMode));
  known(Ostrel_PdoWrite(kSlot, 0x1A0, 0, 1, pdo.get(), kMode));
}

void respond(std::uint8_t slot, bool write, std::uint16_t index, std::uint8_t sub) {
  constexpr std::uint8_t kConfirm = 1;
  const auto answer = [&] {
    if (write) return known(Ostrel_SdoReply(slot, kConfirm, index, sub, 0, nullptr));
    const auto length = static_cast<std::uint8_t>(plan.value % (OSTREL_SDO_READ_MAX + 4));
    auto reply = exactly(length);
    for (std::uint8_t i = 0; i < length; ++i) reply[i] = static_cast<std::uint8_t>(i + sub);
    const std::uint16_t r = known(Ostrel_SdoReply(slot, 0, index, sub, length, reply.get()));
    const bool fits = length >= 1 && length <= OSTREL_SDO_READ_MAX;
    require(is(r, fits ? ResultCode::Ok : ResultCode::InvalidLength), "SdoReply's length check", r);
    return r;
  };
  switch (plan.behaviour) {
    case Behaviour::Answer: answer(); break;
    case Behaviour::Abort: {
      const std::uint16_t r = known(Ostrel_SdoAbortSend(slot, kOwnNode, index, sub, 0x08000000u | plan.value, kMode));
      require(is(r, ResultCode::Ok), "SdoAbortSend of the pending request", r);
      break;
    }
    case Behaviour::LeaveUnanswered: break;
    case Behaviour::AnswerElsewhere: {
      const std::uint16_t r =
          known(Ostrel_SdoReply(slot, write ? 1 : 0, index, static_cast<std::uint8_t>(sub + 1), 1, &sub));
      require(is(r, ResultCode::NoRequest), "an answer to another sub-index", r);
      break;
    }
    case Behaviour::AnswerTwice:
      if (is(answer(), ResultCode::Ok))
        require(is(known(Ostrel_SdoReply(slot, write ? 1 : 0, index, sub, 1, &sub)), ResultCode::NoRequest),
                "a second answer");
      break;
    case Behaviour::CallAround:
      callAround();
      answer();
      break;
  }
}

void onSdoRead() {
  std::uint8_t slot = 0xEE, sub = 0;
  std::uint16_t index = 0;
  require(is(known(Ostrel_SdoReadRequestGet(&slot, &index, &sub)), ResultCode::Ok), "a read handler's request");
  require(slot == kSlot, "the request's slot", slot);
  std::uint8_t length = 0;
  auto data = exactly(OSTREL_SDO_WRITE_DATA_MAX);
  require(is(known(Ostrel_SdoWriteRequestGet(&slot, &index, &sub, &length, data.get())), ResultCode::NoRequest),
          "a write's request inside a read handler");
  respond(slot, false, index, sub);
}

void onSdoWrite() {
  std::uint8_t slot = 0xEE, sub = 0, length = 0;
  std::uint16_t index = 0;
  auto data = exactly(OSTREL_SDO_WRITE_DATA_MAX);
  require(is(known(Ostrel_SdoWriteRequestGet(&slot, &index, &sub, &length, data.get())), ResultCode::Ok),
          "a write handler's request");
  require(slot == kSlot, "the request's slot", slot);
  respond(slot, true, index, sub);
}

void onOutputPdo() {
  std::uint8_t slot = 0xEE, length = 0;
  std::uint16_t cobId = 0;
  auto data = exactly(OSTREL_PDO_MAX);
  require(is(known(Ostrel_OutputPdoGet(&slot, &cobId, &length, data.get())), ResultCode::Ok), "an output PDO");
  require(length <= OSTREL_PDO_MAX && cobId <= can::kMaxId, "the output PDO's length and COB-ID", length);
}

void onRemotePdo() {
  std::uint8_t slot = 0xEE;
  std::uint16_t cobId = 0;
  require(is(known(Ostrel_RemotePdoGet(&slot, &cobId)), ResultCode::Ok), "a remote request");
  // The handler answers with up to 9 bytes (9 is refused), or leaves the last data standing.
  const auto length = static_cast<std::uint8_t>(plan.value % 11);
  if (length == 10) return;
  auto data = exactly(length);
  const std::uint16_t r = known(Ostrel_PdoWrite(slot, cobId, 0, length, data.get(), kMode));
  require(length <= OSTREL_PDO_MAX || is(r, ResultCode::InvalidLength), "PdoWrite's length check", r);
}

void install(std::uint8_t mask, bool device) {
  const std::uint16_t results[] = {
      Ostrel_SdoReadIsrInstall(kSlot, (mask & 1) != 0 ? onSdoRead : nullptr),
      Ostrel_SdoWriteIsrInstall(kSlot, (mask & 2) != 0 ? onSdoWrite : nullptr),
      Ostrel_OutputPdoIsrInstall(kSlot, (mask & 4) != 0 ? onOutputPdo : nullptr),
      Ostrel_RemotePdoIsrInstall(kSlot, (mask & 8) != 0 ? onRemotePdo : nullptr),
  };
  for (const std::uint16_t r : results)
    require(is(r, device ? ResultCode::Ok : ResultCode::NotADevice), "installing a handler", r);
}

// An honest CiA 301 node: NMT slave with heartbeat as 0x1017 asks, SDO server, TPDO 1 on 0x183
// answering remote requests. Its 0x1008 takes a segmented upload, its 0x2000 is larger than a
// caller's buffer.
struct HonestNode {
  static canopen::ObjectDictionary dictionary() {
    using canopen::Access;
    using canopen::DataType;
    canopen::ObjectDictionary od;
    constexpr std::string_view name = "honest node of the fuzz target";
    od.addUnsigned(0x1000, 0, DataType::Unsigned32, Access::ReadOnly, 0x000F0191);
    od.add(0x1008, 0, DataType::VisibleString, Access::ReadOnly,
           std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    od.addUnsigned(0x1017, 0, DataType::Unsigned16, Access::ReadWrite, 0);
    od.add(0x2000, 0, DataType::OctetString, Access::ReadWrite, std::vector<std::uint8_t>(60, 0x77));
    od.addUnsigned(0x6000, 1, DataType::Unsigned8, Access::ReadOnly, 0x5A, true);
    return od;
  }
  explicit HonestNode(canopen::Engine& engine)
      : od(dictionary()),
        slave(engine, kHonestNode),
        server(engine, od, canopen::SdoServerConfig::forNode(kHonestNode)),
        tpdo(engine, od, {.cobId = 0x180 + kHonestNode, .transmissionType = 0xFF, .mapping = {{0x6000, 1, 8}}}) {
    od.setWriteHook(0x1017, [this](std::uint8_t, std::span<const std::uint8_t> data) {
      slave.setHeartbeatPeriod(static_cast<std::uint16_t>(data[0] | data[1] << 8));
      return canopen::SdoAbort::None;
    });
    slave.boot();
  }
  canopen::ObjectDictionary od;
  canopen::NmtSlave slave;
  canopen::SdoServer server;
  canopen::Tpdo tpdo;
};

// The hostile peer: sends the script's frames, and hears every frame of the others on the wire
// so that it can answer the next one with the script's answer. Once the slot listens, every
// frame it hears must be the honest node's.
class Peer {
 public:
  explicit Peer(canopen::Engine& engine)
      : engine_(engine), ears_(engine, [this](const can::Frame& frame, canopen::Micros now) { heard(frame, now); }) {}

  void send(const can::Frame& frame) { engine_.send(frame); }
  void answerNext(const can::Frame& frame) { answers_.push_back(frame); }
  // The slot listens from now on. The frame then on the wire may still arrive: 20 ms cover the
  // longest frame at the slowest bit rate.
  void slotListens(canopen::Micros now) { silentFrom_ = std::min(silentFrom_, now + 20ms); }

 private:
  static bool fromHonestNode(std::uint16_t id) {
    return id == 0x580 + kHonestNode || id == 0x180 + kHonestNode || id == 0x700 + kHonestNode;
  }
  void heard(const can::Frame& frame, canopen::Micros now) {
    require(now < silentFrom_ || fromHonestNode(frame.id()), "the slot transmitted while listening", frame.id());
    if (next_ == answers_.size()) return;
    engine_.send(answers_[next_++]);
  }

  canopen::Engine& engine_;
  std::vector<can::Frame> answers_;
  std::size_t next_ = 0;
  canopen::Micros silentFrom_ = canopen::kNever;
  canopen::EveryCobIdListener ears_;  // last: it calls heard()
};

std::optional<can::Frame> frameOf(std::uint8_t variant, ostrel::fuzz::FuzzInput& in) {
  const auto id = static_cast<std::uint16_t>((variant & 7) << 8 | in.byte());
  const std::uint8_t flags = in.byte();
  const auto length = static_cast<std::uint8_t>(std::min(flags & 0x0F, 8));
  if ((flags & 0x10) != 0) return can::Frame::makeRemote(id, length);
  return can::Frame::make(id, in.take(length));
}

void sdoRead(ostrel::fuzz::FuzzInput& in) {
  const std::uint8_t node = in.byte();
  const std::uint16_t index = in.u16();
  const std::uint8_t sub = in.byte();
  std::uint32_t length = 0xFFFF;
  auto data = exactly(OSTREL_SDO_READ_MAX);
  const std::uint16_t r = known(Ostrel_SdoRead(kSlot, node, index, sub, &length, data.get(), kMode));
  if (is(r, ResultCode::Ok)) require(length <= OSTREL_SDO_READ_MAX, "SdoRead's length", r);
  if (is(r, ResultCode::SdoAborted)) require(length == 4, "SdoRead's abort code", r);
}

void sdoWrite(ostrel::fuzz::FuzzInput& in) {
  const std::uint8_t node = in.byte();
  const std::uint16_t index = in.u16();
  const std::uint8_t sub = in.byte();
  const auto length = static_cast<std::uint8_t>(in.byte() & 7);
  auto data = exactly(length);
  const auto bytes = in.take(length);
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::uint16_t replyLength = 0xFFFF;
  auto reply = exactly(OSTREL_SDO_REPLY_MAX);
  const std::uint16_t r =
      known(Ostrel_SdoWrite(kSlot, node, index, sub, length, data.get(), &replyLength, reply.get(), kMode));
  if (is(r, ResultCode::Ok)) require(replyLength == 0, "SdoWrite's reply on success", r);
  if (is(r, ResultCode::SdoAborted)) require(replyLength == 4, "SdoWrite's abort code", r);
}

void pdo(std::uint8_t variant, ostrel::fuzz::FuzzInput& in) {
  const std::uint16_t cobId = in.u16();
  std::uint8_t ready = 0xEE, length = 0xEE;
  auto data = exactly(OSTREL_PDO_MAX);
  switch (variant % 3) {
    case 0: {
      const std::uint16_t r = known(Ostrel_PdoRead(kSlot, cobId, &ready, &length, data.get(), kMode));
      if (is(r, ResultCode::Ok)) require(length <= OSTREL_PDO_MAX && ready <= 1, "PdoRead's length and flag", r);
      break;
    }
    case 1: {
      const std::uint16_t r = known(Ostrel_PdoRemote(kSlot, cobId, &length, data.get(), kMode));
      if (is(r, ResultCode::Ok)) require(length <= OSTREL_PDO_MAX, "PdoRemote's length", r);
      break;
    }
    default: {
      const auto n = static_cast<std::uint8_t>(in.byte() % 10);
      auto out = exactly(n);
      const auto bytes = in.take(n);
      std::copy(bytes.begin(), bytes.end(), out.get());
      known(Ostrel_PdoWrite(kSlot, cobId, 0, n, out.get(), kMode));
      break;
    }
  }
}

void nodeCall(std::uint8_t variant, ostrel::fuzz::FuzzInput& in) {
  const std::uint8_t node = in.byte();
  switch (variant % 8) {
    case 0:  // an active add, answered within (1 + nodeValue) * unit
    case 1: {
      const std::uint8_t nodeValue = in.byte() % 4;
      const std::uint8_t unit_ms = in.byte();
      known(Ostrel_NodeAdd(kSlot, node, variant % 8 == 0 ? 1 : 2, nodeValue, unit_ms, kMode));
      break;
    }
    case 2: known(Ostrel_NodeRemove(kSlot, node, kMode)); break;
    case 3: {
      std::uint8_t state = 0xEE;
      const std::uint16_t r = known(Ostrel_NodeStateGet(kSlot, node, &state, kMode));
      if (is(r, ResultCode::Ok))
        require(state == 0 || state == 4 || state == 5 || state == 127, "NodeStateGet's state", state);
      break;
    }
    case 4: {
      std::uint8_t arrived = 0;
      auto data = exactly(OSTREL_PDO_MAX);
      known(Ostrel_EmcyRead(kSlot, node, &arrived, data.get(), kMode));
      break;
    }
    case 5: known(Ostrel_EmcyIdSet(kSlot, node, in.u16(), kMode)); break;
    case 6: {
      std::uint8_t count = 0xEE;
      auto ids = exactly<std::uint16_t>(OSTREL_PDO_IDS_MAX);
      const std::uint16_t r = (in.byte() & 1) != 0 ? Ostrel_TxPdoIdsGet(kSlot, node, &count, ids.get(), kMode)
                                                   : Ostrel_RxPdoIdsGet(kSlot, node, &count, ids.get(), kMode);
      if (is(known(r), ResultCode::Ok)) require(count <= OSTREL_PDO_IDS_MAX, "a PDO id count", count);
      break;
    }
    default: {  // PdoInstall: COB-ID, direction, number, type, then that many 8-bit mapping entries
      const std::uint16_t cobId = in.u16();
      const std::uint8_t direction = in.byte();
      const std::uint8_t number = in.byte();
      const std::uint8_t type = in.byte();
      const std::uint8_t count = in.byte() % 12;
      auto entries = exactly<std::uint32_t>(count);
      for (std::uint8_t i = 0; i < count; ++i) entries[i] = 0x60000108u | (in.byte() & 0x7Fu);
      known(Ostrel_PdoInstall(kSlot, node, cobId, direction, number, type, 0, count, entries.get(), kMode));
      break;
    }
  }
}

void syncCall(std::uint8_t variant, ostrel::fuzz::FuzzInput& in, Peer& peer,
              const runtime::VirtualBusNetwork& network) {
  switch (variant % 4) {
    case 0: {
      const std::uint16_t cobId = in.u16();
      const std::uint8_t period_ms = in.byte();
      known(Ostrel_SyncSend(kSlot, cobId, period_ms, in.byte(), kMode));
      break;
    }
    case 1: {
      auto cobIds = exactly<std::uint16_t>(OSTREL_SYNC_TABLE);
      auto periods = exactly<std::uint16_t>(OSTREL_SYNC_TABLE);
      auto remaining = exactly<std::uint32_t>(OSTREL_SYNC_TABLE);
      known(Ostrel_SyncListGet(kSlot, cobIds.get(), periods.get(), remaining.get(), kMode));
      break;
    }
    case 2: {  // short and long timeouts, as the programs use them
      static constexpr std::uint16_t kSdoTimeouts_ms[] = {20, 200, 1000, 3000};
      static constexpr std::uint16_t kSupervision_ms[] = {50, 500, 1500, 2816};
      const std::uint8_t pick = in.byte();
      known(Ostrel_SlowRateTune(kSlot, kSdoTimeouts_ms[pick & 3], kSupervision_ms[(pick >> 2) & 3]));
      break;
    }
    default: {
      const std::uint8_t on = in.byte() & 1;
      if (is(known(Ostrel_ListenModeSet(kSlot, on, kMode)), ResultCode::Ok) && on != 0) peer.slotListens(network.now());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::int32_t port = [] {
    library::testing::useVirtualTime(true);
    library::testing::useSimulatedDevices(false);
    return uart_Open("");
  }();
  ostrel::fuzz::FuzzInput in({data, size});
  const std::uint8_t header = in.byte();
  const bool device = (header & 0x80) == 0;
  plan = {.port = port};
  require(is(known(Ostrel_MasterInit(kSlot, port, device ? kOwnNode : 0, header & 7, kMode)), ResultCode::Ok),
          "MasterInit");
  {
    runtime::VirtualBusNetwork& network = *library::simulatedNetwork(kSlot).virtualNetwork;
    HonestNode honest(network.engine(network.addEngine()));
    Peer peer(network.engine(network.addEngine()));
    install(device ? 0x0F : 0, device);
    library::testing::advance(10ms);
    require(is(known(Ostrel_NodeAdd(kSlot, kHonestNode, 1, 0, 200, kMode)), ResultCode::Ok), "adding the honest node");
    require(is(known(Ostrel_NodeAdd(kSlot, kPassiveNode, 2, 0, 200, kMode)), ResultCode::Ok), "adding node 5");

    while (!in.empty()) {
      const std::uint8_t op = in.byte();
      const auto variant = static_cast<std::uint8_t>(op >> 4);
      switch (static_cast<Step>((op & 0x0F) % kSteps)) {
        case Step::Frame:
          if (const auto frame = frameOf(variant, in)) peer.send(*frame);
          library::testing::advance(1ms);
          break;
        case Step::Answer:
          if (const auto frame = frameOf(variant, in)) peer.answerNext(*frame);
          break;
        case Step::Time: library::testing::advance(std::chrono::milliseconds(2 * in.byte())); break;
        case Step::SdoRead: sdoRead(in); break;
        case Step::SdoWrite: sdoWrite(in); break;
        case Step::Pdo: pdo(variant, in); break;
        case Step::Node: nodeCall(variant, in); break;
        case Step::Handlers:
          install(in.byte(), device);
          plan.behaviour = static_cast<Behaviour>(in.byte() % kBehaviours);
          plan.value = in.byte();
          break;
        case Step::Sync: syncCall(variant, in, peer, network); break;
      }
    }
    library::testing::advance(2s);
  }
  require(is(known(Ostrel_MasterShutdown(kSlot)), ResultCode::Ok), "MasterShutdown");
  return 0;
}
