// The C operations on a slot's nodes.
#include <algorithm>

#include "canopen/EmcyProducer.h"
#include "ostrel/Ostrel.h"
#include "platform/ostrel/EdsSetup.h"
#include "platform/ostrel/Operation.h"

using namespace ostrel::library;

namespace {

// The only kind values Ostrel_NodeAdd takes; any other gives InvalidArgument.
constexpr std::uint8_t kActive = 1;
constexpr std::uint8_t kPassive = 2;

// The node must answer within responseUnit_ms * (1 + nodeValue), at most a minute: no node takes
// longer, and an add holds the slot's operations that long.
ostrel::canopen::Micros responseTime(uint16_t nodeValue, uint16_t responseUnit_ms) {
  // Computed in 64 bits, because 65535 * (1 + 65535) overflows 32. Example: unit 100 ms and
  // nodeValue 2 give 300 ms; unit 1000 ms and nodeValue 99 give 100000 ms, capped to 60000.
  const std::int64_t ms = std::int64_t{responseUnit_ms} * (1 + std::int64_t{nodeValue});
  return std::chrono::milliseconds(std::min<std::int64_t>(ms, 60'000));
}

ResultCode addNode(RunningSlot& s, uint8_t nodeId, NodeSetup setup) {
  // The master's add reports its result through report, and await returns that result;
  // BusUnavailable is the value given to await for when no result comes that way.
  return s.await(ResultCode::BusUnavailable, [&](Master& master, std::function<void(ResultCode)> report) {
    master.addNode(nodeId, std::move(setup), std::move(report));
  });
}

}  // namespace

extern "C" {

// A node added this way gets the default transmit PDOs and the default EMCY COB-ID for its ID; a
// zero responseUnit_ms is rejected, as it would give a zero response time.
uint16_t Ostrel_NodeAdd(uint8_t slot, uint8_t nodeId, uint8_t kind, uint16_t nodeValue, uint16_t responseUnit_ms,
                        uint8_t mode) {
  return waitingOnSlot(slot,
                       {check::mode(mode), check::node(nodeId),
                        check::that(kind == kActive || kind == kPassive, ResultCode::InvalidArgument),
                        check::that(responseUnit_ms != 0, ResultCode::InvalidArgument)},
                       [&](RunningSlot& s) {
                         return addNode(s, nodeId,
                                        {.active = kind == kActive,
                                         .responseTime = responseTime(nodeValue, responseUnit_ms),
                                         .pdos = defaultTransmitPdos(nodeId),
                                         .emcyCobId = ostrel::canopen::defaultEmcyCobId(nodeId)});
                       });
}

uint16_t Ostrel_NodeAddWithEds(uint8_t slot, uint8_t nodeId, const char* edsPath, uint16_t nodeValue,
                               uint16_t responseUnit_ms, uint8_t mode) {
  return waitingOnSlot(slot,
                       {check::mode(mode), check::node(nodeId),
                        check::that(edsPath != nullptr && *edsPath != '\0', ResultCode::InvalidArgument),
                        check::that(responseUnit_ms != 0, ResultCode::InvalidArgument)},
                       [&](RunningSlot& s) {
                         // The EDS file fills the rest of the setup; if it cannot be read or is
                         // invalid, its result is returned before the master is touched.
                         NodeSetup setup{.responseTime = responseTime(nodeValue, responseUnit_ms)};
                         if (const ResultCode r = readEdsSetup(edsPath, nodeId, setup); r != ResultCode::Ok) return r;
                         // With an EDS file, active or passive is not a parameter: the node is
                         // active unless the slot's master only listens.
                         setup.active = !s.onEngine([](Master& master, DeviceSide*) { return master.listenOnly(); });
                         return addNode(s, nodeId, std::move(setup));
                       });
}

// Removal runs on the engine; the state query below only reads through view.
uint16_t Ostrel_NodeRemove(uint8_t slot, uint8_t nodeId, uint8_t mode) {
  return onSlot(slot, {check::mode(mode), check::node(nodeId)}, [&](RunningSlot& s) {
    return s.onEngine([&](Master& master, DeviceSide*) { return master.removeNode(nodeId); });
  });
}

uint16_t Ostrel_NodeStateGet(uint8_t slot, uint8_t nodeId, uint8_t* state, uint8_t mode) {
  return onSlot(slot, {check::mode(mode), check::node(nodeId), check::given(state)}, [&](RunningSlot& s) {
    return s.view([&](Master& master) { return master.nodeState(nodeId, *state); });
  });
}

}  // extern "C"
