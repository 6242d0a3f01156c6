#include "platform/ostrel/SlotBinding.h"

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
  if (binding.find(':') == std::string::npos) return nullptr;
#ifdef OSTREL_WITH_QT
  auto opened = can::QtCanBus::open({.device = binding, .bitrate_bps = bitrate_bps});
  if (opened.bus) return std::make_unique<QtSlotBus>(std::move(opened.bus));
#endif
  return nullptr;
}

}  // namespace ostrel::library
