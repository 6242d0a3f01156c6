#pragma once
// The CiA 401 process data objects of a dictionary seen as channels:
//   0x6000 digital inputs, 0x6200 digital outputs: 8-bit groups; channel 1 is bit 0 of sub-index 1,
//          channel 9 bit 0 of sub-index 2, and so on. At most 64 channels (8 groups) of each.
//   0x6401 analog inputs, 0x6411 analog outputs: INTEGER16, channel n at sub-index n.
// The number of channels is each object's sub-index 0 (groups, or channels) when constructed; an
// object the dictionary lacks has none. Values are read and written straight in the dictionary.
//
// Not thread-safe: used on the thread that owns the dictionary, which must outlive this view.

#include <cstdint>

#include "canopen/ObjectDictionary.h"

namespace ostrel::sim {

namespace cia401 {
inline constexpr std::uint16_t kDigitalInputs = 0x6000;
inline constexpr std::uint16_t kDigitalOutputs = 0x6200;
inline constexpr std::uint16_t kAnalogInputs = 0x6401;
inline constexpr std::uint16_t kAnalogOutputs = 0x6411;
}  // namespace cia401

class IoChannels {
 public:
  explicit IoChannels(canopen::ObjectDictionary& od);

  unsigned digitalInputCount() const { return 8 * digitalInputGroups_; }
  unsigned digitalOutputCount() const { return 8 * digitalOutputGroups_; }
  unsigned analogInputCount() const { return analogInputs_; }
  unsigned analogOutputCount() const { return analogOutputs_; }

  std::uint64_t digitalInputs() const { return digital(cia401::kDigitalInputs, digitalInputGroups_); }
  std::uint64_t digitalOutputs() const { return digital(cia401::kDigitalOutputs, digitalOutputGroups_); }
  void setDigitalInputs(std::uint64_t bits) { setDigital(cia401::kDigitalInputs, digitalInputGroups_, bits); }
  void setDigitalOutputs(std::uint64_t bits) { setDigital(cia401::kDigitalOutputs, digitalOutputGroups_, bits); }

  // Channels count from 1; a channel that does not exist reads 0 and ignores writes.
  std::int16_t analogInput(unsigned channel) const { return analog(cia401::kAnalogInputs, analogInputs_, channel); }
  std::int16_t analogOutput(unsigned channel) const { return analog(cia401::kAnalogOutputs, analogOutputs_, channel); }
  void setAnalogInput(unsigned channel, std::int16_t value);

 private:
  std::uint64_t digital(std::uint16_t index, unsigned groups) const;
  void setDigital(std::uint16_t index, unsigned groups, std::uint64_t bits);
  std::int16_t analog(std::uint16_t index, unsigned channels, unsigned channel) const;
  unsigned count(std::uint16_t index, unsigned limit) const;

  canopen::ObjectDictionary& od_;
  unsigned digitalInputGroups_;
  unsigned digitalOutputGroups_;
  unsigned analogInputs_;
  unsigned analogOutputs_;
};

}  // namespace ostrel::sim
