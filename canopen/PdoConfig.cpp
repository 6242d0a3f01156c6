#include "canopen/PdoConfig.h"

namespace ostrel::canopen {

std::uint32_t PdoConfig::mappedBits() const {
  std::uint32_t bits = 0;
  for (const PdoMapping& m : mapping) bits += m.bits;
  return bits;
}

std::optional<PdoConfig> readPdoConfig(const ObjectDictionary& od, std::uint16_t commIndex, std::uint16_t mapIndex) {
  const auto cobId = od.getUnsigned(commIndex, 1);
  if (!cobId) return std::nullopt;
  PdoConfig c;
  c.cobId = static_cast<std::uint32_t>(*cobId);
  if (const auto v = od.getUnsigned(commIndex, 2)) c.transmissionType = static_cast<std::uint8_t>(*v);
  if (const auto v = od.getUnsigned(commIndex, 3)) c.inhibitTime_100us = static_cast<std::uint16_t>(*v);
  if (const auto v = od.getUnsigned(commIndex, 5)) c.eventTimer_ms = static_cast<std::uint16_t>(*v);
  if (const auto v = od.getUnsigned(commIndex, 6)) c.syncStart = static_cast<std::uint8_t>(*v);
  const auto count = od.getUnsigned(mapIndex, 0).value_or(0);
  for (std::uint8_t i = 1; i <= count && i <= 64; ++i) {
    if (const auto raw = od.getUnsigned(mapIndex, i)) c.mapping.push_back(PdoMapping::fromRaw(static_cast<std::uint32_t>(*raw)));
  }
  return c;
}

}  // namespace ostrel::canopen
