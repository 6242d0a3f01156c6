/*
 * Plays a remote master against one node. Four periodic timers drive an SDO read of the digital
 * inputs, an SDO write of the digital outputs, an RPDO1 send and an RTR for TPDO1, and each
 * outcome goes to the hook as a RemoteResult. The two SDO requests share one client, so due flags
 * hold them and nextSdo() starts the next one when the client is free or a transfer ends. All
 * periods stay on a grid from start().
 */
#include "sim/RemoteMaster.h"

#include <algorithm>
#include <array>

#include "canopen/PdoConfig.h"
#include "sim/DeviceEvent.h"
#include "sim/IoChannels.h"
#include "sim/Patterns.h"

namespace ostrel::sim {
namespace {

using canopen::Micros;
using canopen::SdoAbort;

// Upper-case hex bytes separated by spaces, so {0x0A, 0xFF} gives "0A FF"; empty data gives an
// empty string.
std::string bytesText(const std::vector<std::uint8_t>& data) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t b : data) {
    if (!text.empty()) text += ' ';
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
  }
  return text;
}

std::string sdoText(const char* what, std::uint16_t index, const RemoteResult& r) {
  // Sub-index 1 is fixed, because the SDO requests only touch the first group.
  std::string text = std::string(what) + " " + objectText(index, 1, {});
  if (!r.ok) {
    return text + " failed: " + std::string(canopen::describe(r.abort)) + " (" + hexText(canopen::code(r.abort), 8) +
           ")";
  }
  return text + " = " + bytesText(r.data);
}

}  // namespace

std::string describe(const RemoteResult& r, std::uint8_t nodeId) {
  switch (r.request) {
    case RemoteRequest::SdoRead: return sdoText("SDO read", cia401::kDigitalInputs, r);
    case RemoteRequest::SdoWrite: return sdoText("SDO write", cia401::kDigitalOutputs, r);
    case RemoteRequest::Rpdo: {
      const std::string id = "RPDO " + hexText(canopen::defaultRpdoCobId(1, nodeId), 3);
      return r.ok ? id + " sent " + bytesText(r.data) : id + " not sent: the engine only listens";
    }
    case RemoteRequest::Rtr: {
      const std::string id = "RTR " + hexText(canopen::defaultTpdoCobId(1, nodeId), 3);
      return r.ok ? id + " answered " + bytesText(r.data) : id + ": no answer";
    }
  }
  // Reached only for a request outside the enumerators.
  return {};
}

RemoteMaster::RemoteMaster(canopen::Engine& engine, RemoteMasterConfig config, ResultHook hook)
    : engine_(engine),
      config_(config),
      hook_(std::move(hook)),
      sdo_(engine, canopen::SdoClientConfig::forNode(config.nodeId)),
      sdoRead_{{engine.timers(),
                [this](Micros now) {
                  rearm(sdoRead_, now);
                  readDue_ = true;
                  nextSdo();
                }},
               config.sdoReadPeriod},
      sdoWrite_{{engine.timers(),
                 [this](Micros now) {
                   rearm(sdoWrite_, now);
                   writeDue_ = true;
                   nextSdo();
                 }},
                config.sdoWritePeriod},
      rpdo_{{engine.timers(),
             [this](Micros now) {
               rearm(rpdo_, now);
               sendRpdo();
             }},
            config.rpdoPeriod},
      rtr_{{engine.timers(),
            [this](Micros now) {
              rearm(rtr_, now);
              sendRtr();
            }},
           config.rtrPeriod},
      rtrTimeout_(engine.timers(), [this](Micros) {
        awaitingRtr_ = false;
        report(RemoteRequest::Rtr, false, SdoAbort::None, {});
      }) {
  // The payload is forced into 1..8 bytes and the RTR length to at most 8, the most a CAN frame
  // carries.
  config_.rpdoBytes = std::clamp<std::uint8_t>(config_.rpdoBytes, 1, 8);
  config_.rtrLength = std::min<std::uint8_t>(config_.rtrLength, 8);
  tpdoListener_.listen(canopen::defaultTpdoCobId(1, config_.nodeId));
}

void RemoteMaster::start() {
  startedAt_ = engine_.now();
  for (Periodic* p : {&sdoRead_, &sdoWrite_, &rpdo_, &rtr_})
    if (p->period > Micros{0}) p->timer.arm(startedAt_ + p->period);
}

void RemoteMaster::stop() {
  for (Periodic* p : {&sdoRead_, &sdoWrite_, &rpdo_, &rtr_}) p->timer.cancel();
  rtrTimeout_.cancel();
  // With the due flags cleared, a transfer still in flight reports its result but starts no
  // follow-up.
  readDue_ = false;
  writeDue_ = false;
  awaitingRtr_ = false;
}

void RemoteMaster::rearm(Periodic& periodic, Micros now) {
  // Example: with a 500 ms period and a late tick 1.7 s after start, due is 3 and the next tick is
  // 2.0 s after start.
  const std::int64_t due = (now - startedAt_) / periodic.period;
  periodic.timer.arm(startedAt_ + periodic.period * (due + 1));
}

void RemoteMaster::nextSdo() {
  // A busy client leaves the due flag set, and the completion callback calls nextSdo() again. A
  // read goes before a write when both are due.
  if (sdo_.busy()) return;
  if (readDue_) {
    readDue_ = false;
    sdo_.upload(cia401::kDigitalInputs, 1, [this](const canopen::SdoResult& r) {
      report(RemoteRequest::SdoRead, r.ok(), r.abort, {r.data.begin(), r.data.end()});
      nextSdo();
    });
    return;
  }
  if (writeDue_) {
    writeDue_ = false;
    // The byte is captured by copy, so the callback reports exactly what was written; successive
    // writes walk one bit through the byte.
    const std::array<std::uint8_t, 1> value{static_cast<std::uint8_t>(walkingBit(sdoWrites_++, 8))};
    sdo_.download(cia401::kDigitalOutputs, 1, value, [this, value](const canopen::SdoResult& r) {
      report(RemoteRequest::SdoWrite, r.ok(), r.abort, {value.begin(), value.end()});
      nextSdo();
    });
  }
}

void RemoteMaster::sendRpdo() {
  // The walking bit spans all 8 * rpdoBytes bits, and byte i takes bits 8i..8i+7.
  const std::uint64_t bits = walkingBit(rpdoWrites_++, 8u * config_.rpdoBytes);
  std::array<std::uint8_t, 8> payload{};
  for (std::size_t i = 0; i < config_.rpdoBytes; ++i) payload[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  const bool sent =
      engine_.send(can::Frame::fromParts(canopen::defaultRpdoCobId(1, config_.nodeId), payload, config_.rpdoBytes));
  report(RemoteRequest::Rpdo, sent, SdoAbort::None, {payload.begin(), payload.begin() + config_.rpdoBytes});
}

void RemoteMaster::sendRtr() {
  if (awaitingRtr_) {
    // The timeout is longer than the period: the previous request counts as unanswered.
    rtrTimeout_.cancel();
    report(RemoteRequest::Rtr, false, SdoAbort::None, {});
  }
  const std::uint16_t tpdo1 = canopen::defaultTpdoCobId(1, config_.nodeId);
  // A send the engine refuses is reported at once as unanswered, and no timeout is armed.
  awaitingRtr_ = engine_.send(can::Frame::fromParts(tpdo1, {}, config_.rtrLength, true));
  if (!awaitingRtr_) {
    report(RemoteRequest::Rtr, false, SdoAbort::None, {});
    return;
  }
  rtrTimeout_.arm(engine_.now() + config_.rtrTimeout);
}

void RemoteMaster::onTpdo(const can::Frame& frame, Micros) {
  // Only the first data frame after a request counts as its answer; remote frames are ignored.
  if (!awaitingRtr_ || frame.remote()) return;
  awaitingRtr_ = false;
  rtrTimeout_.cancel();
  report(RemoteRequest::Rtr, true, SdoAbort::None, {frame.data().begin(), frame.data().end()});
}

void RemoteMaster::report(RemoteRequest request, bool ok, SdoAbort abort, std::vector<std::uint8_t> data) {
  // Without a hook, results are dropped.
  if (hook_) hook_(RemoteResult{request, engine_.now(), ok, abort, std::move(data)});
}

}  // namespace ostrel::sim
