#include "platform/ostrel/SlotBinding.h"

#include <cstdio>
#include <cstdlib>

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

// A binding comes from outside and may be of any length: the line shows its start.
void saySlotHasNoBus(const std::string& why) {
  constexpr std::size_t kShown = 200;
  const bool cut = why.size() > kShown;
  std::fprintf(stderr, "ostrel: no bus for the slot: %s%s\n", why.substr(0, kShown).c_str(), cut ? "..." : "");
}

}  // namespace

std::string slotBinding(std::uint8_t slot) {
  const std::string name = "OSTREL_SLOT" + std::to_string(slot);
  const char* value = std::getenv(name.c_str());
  return value == nullptr || *value == '\0' ? "sim" : value;
}

std::unique_ptr<SlotBus> openSlotBus(const std::string& binding, std::uint32_t bitrate_bps) {
  if (binding == "sim") return std::make_unique<SimulatedSlotBus>(bitrate_bps);
  // Without the bit-timing model: frames arrive at once, to measure the library itself.
  if (binding == "sim:untimed") return std::make_unique<SimulatedSlotBus>(0);
  if (binding.find(':') == std::string::npos) {
    saySlotHasNoBus("'" + binding + "' is not sim, sim:untimed or plugin:interface");
    return nullptr;
  }
#ifdef OSTREL_WITH_QT
  auto opened = can::QtCanBus::open({.device = binding, .bitrate_bps = bitrate_bps});
  if (opened.bus) return std::make_unique<QtSlotBus>(std::move(opened.bus));
  saySlotHasNoBus(opened.error);
#else
  saySlotHasNoBus(binding + ": this library is built without Qt CAN devices");
#endif
  return nullptr;
}

}  // namespace ostrel::library
