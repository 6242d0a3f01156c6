/*
 * Builds the simulated I/O device from the dictionary it was loaded with and keeps its services in
 * step with that dictionary. The constructor creates the PDOs disabled, installs the SDO write
 * rules, then configures every service from the dictionary's current values. SDO accesses from the
 * server arrive through read() and write(); an accepted write re-applies only the service its
 * index belongs to and offers the change to the TPDOs. Two timers step the input patterns on a
 * grid counted from boot(). Faults update 0x1001 before the EMCY goes out, and every event reaches
 * the hook through report().
 */
#include "sim/SimulatedIoDevice.h"

#include <utility>

#include "canopen/LittleEndian.h"
#include "sim/CommunicationWriteRules.h"
#include "sim/DeviceFaults.h"
#include "sim/Patterns.h"

namespace ostrel::sim {
namespace {

using canopen::Micros;
using canopen::NmtState;
using canopen::PdoConfig;
using canopen::SdoAbort;

// Object indices of the communication profile; the four PDO ones are bases, with PDO number n at
// base + n - 1.
constexpr std::uint16_t kErrorRegister = 0x1001;
constexpr std::uint16_t kSyncCobId = 0x1005;
constexpr std::uint16_t kEmcyCobId = 0x1014;
constexpr std::uint16_t kEmcyInhibit = 0x1015;
constexpr std::uint16_t kHeartbeatTime = 0x1017;
constexpr std::uint16_t kRpdoCommunication = 0x1400;
constexpr std::uint16_t kRpdoMapping = 0x1600;
constexpr std::uint16_t kTpdoCommunication = 0x1800;
constexpr std::uint16_t kTpdoMapping = 0x1A00;

// A mask of the low `channels` bits, e.g. 16 gives 0xFFFF; 64 or more gives all ones, since
// shifting a 64-bit value by 64 is undefined.
constexpr std::uint64_t allOn(unsigned channels) {
  return channels >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << channels) - 1;
}

}  // namespace

SimulatedIoDevice::SimulatedIoDevice(canopen::Engine& engine, std::uint8_t nodeId, canopen::EdsDevice eds,
                                     InputTiming timing)
    : engine_(engine),
      nodeId_(nodeId),
      timing_(timing),
      od_(std::move(eds.dictionary)),
      defaults_(od_),
      objectNames_(std::move(eds.objectNames)),
      subNames_(std::move(eds.subNames)),
      nmt_(engine, nodeId),
      sdo_(engine, *this, canopen::SdoServerConfig::forNode(nodeId)),
      emcy_(engine, canopen::defaultEmcyCobId(nodeId)),
      sync_(engine),
      digitalTimer_(engine.timers(),
                    [this](Micros now) {
                      // Each timer moves only its own step, then recomputes every input, which
                      // also offers the change to the TPDOs.
                      digitalStep_ = stepAt(digitalTimer_, timing_.digitalStep, now);
                      updateInputs();
                    }),
      analogTimer_(engine.timers(), [this](Micros now) {
        analogStep_ = stepAt(analogTimer_, timing_.analogStep, now);
        updateInputs();
      }) {
  // The slots must exist before installWriteRules() and applyCommunication(), which both walk
  // them.
  addPdos(eds.rpdos, kRpdoCommunication, kRpdoMapping, rpdos_);
  addPdos(eds.tpdos, kTpdoCommunication, kTpdoMapping, tpdos_);
  for (auto& slot : rpdos_) {
    // An RPDO that wrote into the dictionary goes through the overload check and output report,
    // then its data is offered to the TPDOs.
    slot.pdo->setAppliedHook([this](Micros) {
      outputsWritten();
      offerChanges();
    });
    slot.pdo->setLengthErrorHook([this](std::uint8_t, Micros) { raiseFault(canopen::emcy::kPdoLength); });
    slot.pdo->setTimeoutHook([this](Micros) { raiseFault(canopen::emcy::kRpdoTimeout); });
    sync_.attach(*slot.pdo);
  }
  for (auto& slot : tpdos_) sync_.attach(*slot.pdo);
  // SYNC listening follows whatever state the NMT slave starts in; onStateChange keeps it current
  // from then on.
  listenToSyncWhileOperational(nmt_.state());

  installWriteRules();
  applyCommunication();
  nmt_.onReset([this](canopen::NmtCommand reset) { onReset(reset); });
  nmt_.onStateChange([this](NmtState state) { onStateChange(state); });

  updateInputs();
  // Inputs are set to step 0 and the current outputs taken as the baseline, so
  // reportOutputChanges() reports nothing for the initial values.
  lastDigitalOutputs_ = io_.digitalOutputs();
  for (unsigned channel = 1; channel <= io_.analogOutputCount(); ++channel)
    lastAnalogOutputs_.push_back(io_.analogOutput(channel));
}

template <class Pdo>
void SimulatedIoDevice::addPdos(const std::vector<canopen::EdsPdo>& pdos, std::uint16_t communication,
                                std::uint16_t mapping, std::vector<PdoSlot<Pdo>>& slots) {
  for (const canopen::EdsPdo& p : pdos) {
    // The EDS numbers PDOs from 1: TPDO 3 gets 0x1802 and 0x1A02.
    const auto offset = static_cast<std::uint16_t>(p.number - 1);
    // Created disabled; applyCommunication() configures them from the dictionary.
    slots.push_back({static_cast<std::uint16_t>(communication + offset), static_cast<std::uint16_t>(mapping + offset),
                     std::make_unique<Pdo>(engine_, od_, PdoConfig{})});
  }
}

SimulatedIoDevice::Loaded SimulatedIoDevice::load(canopen::Engine& engine, std::uint8_t nodeId,
                                                  const std::filesystem::path& eds, InputTiming timing) {
  canopen::EdsResult result = canopen::loadEds(eds, nodeId);
  // On a failed load the device is null and the loader's error is passed on; `nodeId` goes to the
  // loader so $NODEID resolves to it.
  if (!result.ok()) return {nullptr, result.error()};
  return {std::make_unique<SimulatedIoDevice>(engine, nodeId, std::move(result.device()), timing), {}};
}

void SimulatedIoDevice::boot() {
  // The grid restarts from now and both patterns go back to step 0; a period of 0 cancels its
  // timer and leaves that input kind at step 0.
  bootedAt_ = engine_.now();
  digitalStep_ = 0;
  analogStep_ = 0;
  updateInputs();
  const auto startSteps = [this](canopen::Timer& timer, Micros period) {
    if (period > Micros{0}) {
      timer.arm(bootedAt_ + period);
    } else {
      timer.cancel();
    }
  };
  startSteps(digitalTimer_, timing_.digitalStep);
  startSteps(analogTimer_, timing_.analogStep);
  // NMT boots last, so the inputs are already in place when the boot-up is reported and the TPDOs
  // may send.
  nmt_.boot();
}

SdoAbort SimulatedIoDevice::read(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t>& out) {
  const SdoAbort result = od_.read(index, sub, out);
  std::string text = "SDO read " + objectText(index, sub, nameOf(index, sub));
  // Refused reads are reported too, with the reason; a value is only formatted, by its entry's
  // type, on success.
  text += result == SdoAbort::None ? " = " + valueText(od_.find(index, sub)->type, out) : refusalText(result);
  report(DeviceEventKind::SdoRead, std::move(text));
  return result;
}

SdoAbort SimulatedIoDevice::write(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data) {
  const SdoAbort result = od_.write(index, sub, data);
  const canopen::ObjectEntry* entry = od_.find(index, sub);
  // The attempted value is reported even when refused; without an entry for it, the bytes are
  // shown as a domain.
  std::string text = "SDO write " + objectText(index, sub, nameOf(index, sub)) + " = " +
                     valueText(entry != nullptr ? entry->type : canopen::DataType::Domain, data);
  if (result != SdoAbort::None) text += refusalText(result);
  report(DeviceEventKind::SdoWrite, std::move(text));
  // Only an accepted write takes effect on a service or reaches the TPDOs.
  if (result != SdoAbort::None) return result;
  applyWrite(index);
  offerChanges();
  return result;
}

void SimulatedIoDevice::installWriteRules() {
  od_.setWriteHook(kSyncCobId, [](std::uint8_t, std::span<const std::uint8_t> data) {
    return checkSyncCobIdWrite(static_cast<std::uint32_t>(canopen::fromLittleEndian(data)));
  });
  od_.setWriteHook(kEmcyCobId, [this](std::uint8_t, std::span<const std::uint8_t> data) {
    // The EMCY rule is given the COB-ID currently stored (kInvalid when absent) along with the new
    // one, so it can judge the change.
    return checkEmcyCobIdWrite(value32(kEmcyCobId, 0, PdoConfig::kInvalid),
                               static_cast<std::uint32_t>(canopen::fromLittleEndian(data)));
  });
  installPdoRules(rpdos_, canopen::PdoDirection::Receive);
  installPdoRules(tpdos_, canopen::PdoDirection::Transmit);
}

template <class Pdo>
void SimulatedIoDevice::installPdoRules(const std::vector<PdoSlot<Pdo>>& slots, canopen::PdoDirection direction) {
  for (const PdoSlot<Pdo>& slot : slots) {
    const std::uint16_t communication = slot.commIndex;
    const std::uint16_t mapping = slot.mapIndex;
    // Reads sub 1 when a write arrives, not when the rule is installed, so the rules follow later
    // changes of the COB-ID.
    const auto cobId = [this, communication] { return value32(communication, 1, PdoConfig::kInvalid); };
    od_.setWriteHook(communication, [direction, cobId](std::uint8_t sub, std::span<const std::uint8_t> data) {
      return checkPdoCommunicationWrite(direction, cobId(), sub, canopen::fromLittleEndian(data));
    });
    od_.setWriteHook(mapping, [this, mapping, direction, cobId](std::uint8_t sub, std::span<const std::uint8_t> data) {
      // A mapping write is judged by whether the PDO is valid right now, i.e. its COB-ID has the
      // kInvalid bit clear.
      const bool valid = (cobId() & PdoConfig::kInvalid) == 0;
      return checkPdoMappingWrite(od_, direction, mapping, valid, sub, canopen::fromLittleEndian(data));
    });
  }
}

void SimulatedIoDevice::applyCommunication() {
  applyHeartbeat();
  applySync();
  applyEmcy();
  for (auto& slot : rpdos_) configure(slot);
  for (auto& slot : tpdos_) configure(slot);
}

void SimulatedIoDevice::applyWrite(std::uint16_t index) {
  switch (index) {
    case kHeartbeatTime: applyHeartbeat(); return;
    case kSyncCobId: applySync(); return;
    case kEmcyCobId:
    case kEmcyInhibit: applyEmcy(); return;
    case cia401::kDigitalOutputs:
    case cia401::kAnalogOutputs: outputsWritten(); return;
    default: break;
  }
  // Any other index is matched against the PDO parameters; one that matches none has no effect
  // beyond the dictionary.
  for (auto& slot : rpdos_)
    if (index == slot.commIndex || index == slot.mapIndex) configure(slot);
  for (auto& slot : tpdos_)
    if (index == slot.commIndex || index == slot.mapIndex) configure(slot);
}

void SimulatedIoDevice::applyHeartbeat() {
  // Absent means 0; the value is cut to 16 bits.
  nmt_.setHeartbeatPeriod(static_cast<std::uint16_t>(value32(kHeartbeatTime, 0, 0)));
}

void SimulatedIoDevice::applySync() {
  // Masked to the CAN identifier range, so flag bits above it are dropped; absent means the
  // default SYNC COB-ID.
  sync_.setCobId(static_cast<std::uint16_t>(value32(kSyncCobId, 0, canopen::kDefaultSyncCobId) & can::kMaxId));
}

void SimulatedIoDevice::applyEmcy() {
  const std::uint32_t cobId = value32(kEmcyCobId, 0, canopen::defaultEmcyCobId(nodeId_));
  // With the kInvalid bit set the producer still gets the identifier and inhibit time, but
  // sendEmcy() no longer sends.
  emcyEnabled_ = (cobId & PdoConfig::kInvalid) == 0;
  emcy_.setCobId(static_cast<std::uint16_t>(cobId & can::kMaxId));
  emcy_.setInhibitTime(static_cast<std::uint16_t>(value32(kEmcyInhibit, 0, 0)));
}

template <class Pdo>
void SimulatedIoDevice::configure(PdoSlot<Pdo>& slot) {
  // A parameter set that cannot be read configures the PDO with a default PdoConfig, which
  // addPdos() uses for a disabled PDO.
  slot.pdo->configure(canopen::readPdoConfig(od_, slot.commIndex, slot.mapIndex).value_or(PdoConfig{}));
}

void SimulatedIoDevice::onReset(canopen::NmtCommand reset) {
  const bool node = reset == canopen::NmtCommand::ResetNode;
  report(DeviceEventKind::NmtState, node ? "reset node: every object back to its EDS value"
                                         : "reset communication: objects 0x1000..0x1FFF back to their EDS values");
  restore(node ? 0x0000 : 0x1000, node ? 0xFFFF : 0x1FFF);
  applyCommunication();
  // Only a node reset restores the application objects, so only then are the inputs recomputed
  // (the pattern overrides the restored values) and the restored outputs reported.
  if (!node) return;
  updateInputs();
  reportOutputChanges();
}

// Copies each default value over its live entry within [first, last]; entries missing from the
// live dictionary are passed over.
void SimulatedIoDevice::restore(std::uint16_t first, std::uint16_t last) {
  // Values only: the PDOs point at the entries themselves.
  defaults_.forEach([&](std::uint16_t index, std::uint8_t sub, const canopen::ObjectEntry& entry) {
    if (index < first || index > last) return;
    if (canopen::ObjectEntry* live = od_.find(index, sub)) live->value = entry.value;
  });
}

void SimulatedIoDevice::onStateChange(NmtState state) {
  const NmtState previous = std::exchange(lastState_, state);
  listenToSyncWhileOperational(state);
  // A transition out of Initialising into Pre-operational is the boot-up; every other change is
  // reported by its new state name.
  if (state == NmtState::Initialising) return;  // a reset, told by onReset
  if (state == NmtState::PreOperational && previous == NmtState::Initialising) {
    const std::uint32_t heartbeat = value32(kHeartbeatTime, 0, 0);
    report(DeviceEventKind::BootUp,
           heartbeat == 0 ? "boot-up, no heartbeat" : "boot-up, heartbeat every " + std::to_string(heartbeat) + " ms");
    return;
  }
  report(DeviceEventKind::NmtState, "now " + std::string(canopen::toString(state)));
  // Every TPDO is triggered on entering Operational, so a master sees the current inputs at once.
  if (state == NmtState::Operational)
    for (auto& slot : tpdos_) slot.pdo->trigger();
}

void SimulatedIoDevice::listenToSyncWhileOperational(NmtState state) {
  // Only the PDOs act on SYNC, and only while Operational: in the other states a SYNC would
  // wake the device's thread for nothing.
  sync_.setListening(state == NmtState::Operational);
}

std::uint64_t SimulatedIoDevice::stepAt(canopen::Timer& timer, Micros period, Micros now) {
  // From the boot time, so that a late executor skips steps instead of bursting through them.
  const std::int64_t step = (now - bootedAt_) / period;
  timer.arm(bootedAt_ + period * (step + 1));
  return static_cast<std::uint64_t>(step);
}

void SimulatedIoDevice::updateInputs() {
  io_.setDigitalInputs(walkingBit(digitalStep_, io_.digitalInputCount()));
  for (unsigned channel = 1; channel <= io_.analogInputCount(); ++channel)
    io_.setAnalogInput(channel, sawtooth(analogStep_, channel - 1));
  offerChanges();
}

void SimulatedIoDevice::offerChanges() {
  for (auto& slot : tpdos_) slot.pdo->triggerOnChange();
}

void SimulatedIoDevice::outputsWritten() {
  const std::uint64_t digital = io_.digitalOutputs();
  const unsigned channels = io_.digitalOutputCount();
  // Each whole group of 8 channels puts one byte in the detail, group 1 first, up to the array's
  // size: 16 channels all on give FF FF; a partial last group is left out.
  if (channels != 0 && digital == allOn(channels)) {
    io_.setDigitalOutputs(0);
    canopen::EmcyManufacturerBytes refused{};
    for (std::size_t group = 0; group < refused.size() && group < channels / 8; ++group)
      refused[group] = static_cast<std::uint8_t>(digital >> (8 * group));
    raiseFault(fault::kOutputOverload, refused);
  }
  // Reported after the overload switch-off, so the report shows the outputs already off again.
  reportOutputChanges();
}

void SimulatedIoDevice::reportOutputChanges() {
  if (const std::uint64_t digital = io_.digitalOutputs(); digital != lastDigitalOutputs_) {
    // One hex digit per 4 channels, rounded up: 10 channels give 3 digits.
    const int digits = static_cast<int>((io_.digitalOutputCount() + 3) / 4);
    report(DeviceEventKind::OutputsChanged,
           "digital outputs " + hexText(lastDigitalOutputs_, digits) + " -> " + hexText(digital, digits));
    lastDigitalOutputs_ = digital;
  }
  std::string analog;
  for (unsigned channel = 1; channel <= lastAnalogOutputs_.size(); ++channel) {
    const std::int16_t value = io_.analogOutput(channel);
    // std::exchange stores the new value and returns the old one; unchanged channels are skipped,
    // changed ones joined as "analog outputs 1 = 5, 3 = -2".
    if (value == std::exchange(lastAnalogOutputs_[channel - 1], value)) continue;
    analog += (analog.empty() ? "analog outputs " : ", ") + std::to_string(channel) + " = " + std::to_string(value);
  }
  if (!analog.empty()) report(DeviceEventKind::OutputsChanged, std::move(analog));
}

std::uint8_t SimulatedIoDevice::errorRegister() const {
  return static_cast<std::uint8_t>(value32(kErrorRegister, 0, 0));
}

void SimulatedIoDevice::raiseFault(std::uint16_t code, const canopen::EmcyManufacturerBytes& detail) {
  // 0x0000 is the reset code and is only sent by clearFault().
  if (code == canopen::emcy::kErrorReset) return;
  // The new code's bits are ORed in, so earlier faults' bits stay set.
  const auto bits = static_cast<std::uint8_t>(errorRegister() | errorRegisterBits(code));
  od_.setUnsigned(kErrorRegister, 0, bits);
  sendEmcy(code, bits, detail);
  // 0x1001 may be mapped into a TPDO, so its change is offered like any other.
  offerChanges();
}

void SimulatedIoDevice::clearFault() {
  od_.setUnsigned(kErrorRegister, 0, 0);
  sendEmcy(canopen::emcy::kErrorReset, 0, {});
  offerChanges();
}

void SimulatedIoDevice::sendEmcy(std::uint16_t code, std::uint8_t registerBits,
                                 const canopen::EmcyManufacturerBytes& detail) {
  std::string text =
      hexText(code, 4) + " " + std::string(describeEmcy(code)) + ", error register " + hexText(registerBits, 2);
  // The event is reported in every case; when nothing went out the text says why.
  if (!emcyEnabled_) {
    text += ": not sent, EMCY is switched off (0x1014 bit 31)";
  } else if (!emcy_.send(code, registerBits, detail)) {
    text += ": not sent, the node is stopped or too many are waiting";
  }
  report(DeviceEventKind::Emcy, std::move(text));
}

std::uint32_t SimulatedIoDevice::value32(std::uint16_t index, std::uint8_t sub, std::uint32_t absent) const {
  // `absent` stands in when the entry is missing or not unsigned; the result is cut to 32 bits.
  return static_cast<std::uint32_t>(od_.getUnsigned(index, sub).value_or(absent));
}

std::string SimulatedIoDevice::nameOf(std::uint16_t index, std::uint8_t sub) const {
  const auto object = objectNames_.find(index);
  // Sub-index names are keyed by index << 8 | sub, e.g. 0x6200 sub 1 is 0x620001; the result is
  // "object: sub", either one alone, or empty.
  const auto entry = subNames_.find(std::uint32_t{index} << 8 | sub);
  if (entry == subNames_.end()) return object == objectNames_.end() ? std::string{} : object->second;
  return object == objectNames_.end() ? entry->second : object->second + ": " + entry->second;
}

void SimulatedIoDevice::report(DeviceEventKind kind, std::string text) {
  // Without a hook, events are dropped.
  if (hook_) hook_(DeviceEvent{kind, engine_.now(), nodeId_, std::move(text)});
}

}  // namespace ostrel::sim
