/*
 * Reads and writes CiA 401 channel values straight in the dictionary. Channel counts are taken
 * once, at construction, from each object's sub-index 0, capped at 8 groups for digital and 254
 * channels for analog.
 */
#include "sim/IoChannels.h"

#include <algorithm>

namespace ostrel::sim {

IoChannels::IoChannels(canopen::ObjectDictionary& od)
    : od_(od),
      digitalInputGroups_(count(cia401::kDigitalInputs, 8)),
      digitalOutputGroups_(count(cia401::kDigitalOutputs, 8)),
      analogInputs_(count(cia401::kAnalogInputs, 254)),
      analogOutputs_(count(cia401::kAnalogOutputs, 254)) {}

unsigned IoChannels::count(std::uint16_t index, unsigned limit) const {
  // A missing object or sub-index 0 gives no channels.
  return static_cast<unsigned>(std::min<std::uint64_t>(od_.getUnsigned(index, 0).value_or(0), limit));
}

std::uint64_t IoChannels::digital(std::uint16_t index, unsigned groups) const {
  std::uint64_t bits = 0;
  for (unsigned g = 0; g < groups; ++g)
    bits |= od_.getUnsigned(index, static_cast<std::uint8_t>(g + 1)).value_or(0) << (8 * g);
  return bits;
}

void IoChannels::setDigital(std::uint16_t index, unsigned groups, std::uint64_t bits) {
  for (unsigned g = 0; g < groups; ++g)
    od_.setUnsigned(index, static_cast<std::uint8_t>(g + 1), (bits >> (8 * g)) & 0xFF);
}

std::int16_t IoChannels::analog(std::uint16_t index, unsigned channels, unsigned channel) const {
  if (channel == 0 || channel > channels) return 0;
  return static_cast<std::int16_t>(od_.getUnsigned(index, static_cast<std::uint8_t>(channel)).value_or(0));
}

void IoChannels::setAnalogInput(unsigned channel, std::int16_t value) {
  if (channel == 0 || channel > analogInputs_) return;
  // The cast keeps the two's-complement bits, so -1 is stored as 0xFFFF and analog() casts it back
  // to -1.
  od_.setUnsigned(cia401::kAnalogInputs, static_cast<std::uint8_t>(channel), static_cast<std::uint16_t>(value));
}

}  // namespace ostrel::sim
