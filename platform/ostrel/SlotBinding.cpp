#include "platform/ostrel/SlotBinding.h"

#include "log/Categories.h"
#include "platform/ostrel/LastError.h"

#include <array>
#include <mutex>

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

std::mutex commandLineMutex;
std::array<std::optional<std::string>, kSlotCount> commandLine;  // guarded by commandLineMutex

void saySlotHasNoBus(FoundBy foundBy, std::uint8_t slot, const SlotChoice& choice, const std::string& why) {
  // An unbound slot's reason names its own source.
  const std::string boundBy = choice.bound() ? " (bound by " + choice.source + ")" : "";
  explainFailure(foundBy, "slot " + std::to_string(slot) + " has no bus" + boundBy + ": " + why);
}

// Said once the bus is there: for a program without Qt, the first Qt object on its own thread must
// come after the Qt CAN thread made the application object (QtCanRuntime.h), and this line makes one.
std::unique_ptr<SlotBus> sayBound(std::uint8_t slot, const SlotChoice& choice, std::uint32_t bitrate_bps,
                                  std::unique_ptr<SlotBus> bus) {
  qCDebug(lcLibrary, "slot %u bound to %s by %s, at %u bit/s", slot, choice.binding.c_str(), choice.source.c_str(),
          bitrate_bps);
  return bus;
}

}  // namespace

void setCommandLineBinding(std::uint8_t slot, std::optional<std::string> binding) {
  const std::lock_guard lock(commandLineMutex);
  commandLine.at(slot) = std::move(binding);
}

SlotChoice slotBinding(std::uint8_t slot) {
  std::optional<std::string> given;
  {
    const std::lock_guard lock(commandLineMutex);
    given = commandLine.at(slot);
  }
  return chooseSlotBinding(slot, given);
}

std::unique_ptr<SlotBus> openSlotBus(std::uint8_t slot, const SlotChoice& choice, std::uint32_t bitrate_bps) {
  if (!choice.bound()) {
    saySlotHasNoBus(lcLibrary, slot, choice, choice.error);
    return nullptr;
  }
  const std::string& binding = choice.binding;
  if (binding == "sim") return sayBound(slot, choice, bitrate_bps, std::make_unique<SimulatedSlotBus>(bitrate_bps));
  // Without the bit-timing model: frames arrive at once, to measure the library itself.
  if (binding == "sim:untimed") return sayBound(slot, choice, bitrate_bps, std::make_unique<SimulatedSlotBus>(0));
  if (binding.find(':') == std::string::npos) {
    saySlotHasNoBus(lcLibrary, slot, choice, "'" + binding + "' is not sim, sim:untimed or plugin:interface");
    return nullptr;
  }
#ifdef OSTREL_WITH_QT
  auto opened = can::QtCanBus::open({.device = binding, .bitrate_bps = bitrate_bps});
  if (opened.bus) return sayBound(slot, choice, bitrate_bps, std::make_unique<QtSlotBus>(std::move(opened.bus)));
  saySlotHasNoBus(lcCan, slot, choice, opened.error);
#else
  saySlotHasNoBus(lcLibrary, slot, choice, binding + ": this library is built without Qt CAN devices");
#endif
  return nullptr;
}

}  // namespace ostrel::library
