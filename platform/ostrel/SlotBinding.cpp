/*
 * Turns a slot's binding string into an open bus: a simulated wire, a Qt CAN device, or a replay
 * of a recorded trace on an untimed wire of its own. Each bus class hands the slot's engine a
 * can::Bus and, for a simulated one, its wire. Bindings given on the command line are kept in a
 * mutex-guarded table and combined with the other sources through chooseSlotBinding. Every failure
 * is reported once through explainFailure with the slot, the binding's source and the reason, and
 * yields nullptr or nullopt.
 */
#include "platform/ostrel/SlotBinding.h"

#include "log/Categories.h"
#include "platform/ostrel/LastError.h"

#include <array>
#include <mutex>

#include "can/Quoted.h"
#include "can/TraceFile.h"
#include "runtime/ThreadedHost.h"
#include "sim/TracePlayer.h"

#ifdef OSTREL_WITH_QT
#include "can/qt/QtCanBus.h"
#endif

namespace ostrel::library {

namespace {

class SimulatedSlotBus final : public SlotBus {
 public:
  explicit SimulatedSlotBus(std::uint32_t bitrate_bps)
      : wire_({.bitrate_bps = bitrate_bps, .clock = can::SimulatedBus::Clock::Real}), port_(wire_.attach()) {}
  can::Bus& bus() override { return *port_; }
  can::SimulatedBus* simulatedWire() override { return &wire_; }

 private:
  can::SimulatedBus wire_;
  std::unique_ptr<can::SimulatedEndpoint> port_;  // before the wire goes
};

#ifdef OSTREL_WITH_QT
class QtSlotBus final : public SlotBus {
 public:
  explicit QtSlotBus(std::unique_ptr<can::QtCanBus> bus) : bus_(std::move(bus)) {}
  can::Bus& bus() override { return *bus_; }

 private:
  std::unique_ptr<can::QtCanBus> bus_;
};
#endif

// The slot's engine hears the recorded frames on an untimed wire, which the trace's player shares.
// The trace plays from the moment the slot listens, so that its first frames are heard.
class ReplaySlotBus final : public SlotBus, private can::Bus {
 public:
  // Members are built in declaration order, so wire_ and its default initializer come before port_
  // attaches to it.
  explicit ReplaySlotBus(ReplaySource source) : port_(wire_.attach()), source_(std::move(source)) {}
  can::Bus& bus() override { return *this; }

 private:
  bool send(const can::Frame& frame) override { return port_->send(frame); }
  // The player is made on the first non-null receiver only; source_ is moved into it then, and
  // replay_ being set keeps later calls from making another.
  void setReceiver(can::BusReceiver* receiver) override {
    port_->setReceiver(receiver);
    if (receiver != nullptr && !replay_) replay_ = std::make_unique<TraceReplay>(host_, std::move(source_));
  }
  can::BusState state() const override { return port_->state(); }

  // A bit rate of 0 gives an untimed wire, as for the sim:untimed binding.
  can::SimulatedBus wire_{{.bitrate_bps = 0, .clock = can::SimulatedBus::Clock::Real}};
  std::unique_ptr<can::SimulatedEndpoint> port_;
  runtime::ThreadedHost host_{wire_};
  ReplaySource source_;
  std::unique_ptr<TraceReplay> replay_;  // first to go: the player stops before its engine
};

constexpr std::string_view kReplayPrefix = "replay:";
constexpr std::string_view kSpeedOption = ",speed=";

std::mutex commandLineMutex;
// Indexed by slot number; nullopt means --slot gave nothing for that slot.
std::array<std::optional<std::string>, kSlotCount> commandLine;  // guarded by commandLineMutex

void saySlotHasNoBus(FoundBy foundBy, std::uint8_t slot, const SlotChoice& choice, const std::string& why) {
  // An unbound slot's reason names its own source.
  const std::string boundBy = choice.bound() ? " (bound by " + choice.source + ")" : "";
  explainFailure(foundBy, "slot " + std::to_string(slot) + " has no bus" + boundBy + ": " + why);
}

// Said once the bus is there.
std::unique_ptr<SlotBus> sayBound(std::uint8_t slot, const SlotChoice& choice, std::uint32_t bitrate_bps,
                                  std::unique_ptr<SlotBus> bus) {
  qCDebug(lcLibrary, "slot %u bound to %s by %s, at %u bit/s", slot, choice.binding.c_str(), choice.source.c_str(),
          bitrate_bps);
  return bus;
}

}  // namespace

// at() throws std::out_of_range for a slot of kSlotCount or more.
void setCommandLineBinding(std::uint8_t slot, std::optional<std::string> binding) {
  const std::lock_guard lock(commandLineMutex);
  commandLine.at(slot) = std::move(binding);
}

SlotChoice slotBinding(std::uint8_t slot) {
  std::optional<std::string> given;
  {
    // Copied under the lock so that the environment and the files are read without holding it.
    const std::lock_guard lock(commandLineMutex);
    given = commandLine.at(slot);
  }
  return chooseSlotBinding(slot, given);
}

bool isReplayBinding(const std::string& binding) { return binding.starts_with(kReplayPrefix); }

std::optional<ReplaySource> openReplaySource(std::uint8_t slot, const SlotChoice& choice) {
  ReplaySource source;
  source.path = choice.binding.substr(kReplayPrefix.size());
  // The last ",speed=" is the option, so one earlier in a file name stays in the path:
  // "replay:a.log,speed=2" gives path "a.log" and speed "2".
  const std::size_t option = source.path.rfind(kSpeedOption);
  if (option != std::string::npos) {
    const std::string speed = source.path.substr(option + kSpeedOption.size());
    source.path.resize(option);
    const auto parsed = sim::parseReplaySpeed(speed);
    if (!parsed) {
      saySlotHasNoBus(lcLibrary, slot, choice,
                      "replay: " + source.path + ": speed " + can::quoted(speed) +
                          " is not a number above 0 (such as 0.5, 2 or 10)");
      return std::nullopt;
    }
    source.speed = *parsed;
  }
  // Checked after the option is cut off, so "replay:,speed=2" also names no file.
  if (source.path.empty()) {
    saySlotHasNoBus(lcLibrary, slot, choice, "replay: names no trace file (replay:<file>[,speed=<factor>])");
    return std::nullopt;
  }
  can::TraceOpening opened = can::openTraceFile(source.path);
  if (!opened.reader) {
    saySlotHasNoBus(lcLibrary, slot, choice, "replay: " + opened.error);
    return std::nullopt;
  }
  source.slot = slot;
  source.trace = std::move(opened.reader);
  return source;
}

std::unique_ptr<SlotBus> openSlotBus(std::uint8_t slot, const SlotChoice& choice, std::uint32_t bitrate_bps) {
  if (!choice.bound()) {
    saySlotHasNoBus(lcLibrary, slot, choice, choice.error);
    return nullptr;
  }
  const std::string& binding = choice.binding;
  // The slot's own rate drives the bit-timing model.
  if (binding == "sim") return sayBound(slot, choice, bitrate_bps, std::make_unique<SimulatedSlotBus>(bitrate_bps));
  // Without the bit-timing model: frames arrive at once, to measure the library itself.
  if (binding == "sim:untimed") return sayBound(slot, choice, bitrate_bps, std::make_unique<SimulatedSlotBus>(0));
  if (isReplayBinding(binding)) {
    auto source = openReplaySource(slot, choice);
    return source ? sayBound(slot, choice, bitrate_bps, std::make_unique<ReplaySlotBus>(std::move(*source))) : nullptr;
  }
  // Without a colon the binding cannot be plugin:interface, so it is refused before any device is
  // tried.
  if (binding.find(':') == std::string::npos) {
    saySlotHasNoBus(lcLibrary, slot, choice,
                    can::quoted(binding) + " is not sim, sim:untimed, plugin:interface or replay:<file>");
    return nullptr;
  }
#ifdef OSTREL_WITH_QT
  // Any binding with a colon not matched above is tried as a Qt CAN device at the slot's rate.
  auto opened = can::QtCanBus::open({.device = binding, .bitrate_bps = bitrate_bps});
  if (opened.bus) return sayBound(slot, choice, bitrate_bps, std::make_unique<QtSlotBus>(std::move(opened.bus)));
  // The device's own error is reported under the CAN log category.
  saySlotHasNoBus(lcCan, slot, choice, opened.error);
#else
  saySlotHasNoBus(lcLibrary, slot, choice, binding + ": this library is built without Qt CAN devices");
#endif
  return nullptr;
}

}  // namespace ostrel::library
