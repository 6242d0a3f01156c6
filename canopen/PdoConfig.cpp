/*
 * Checks PDO COB-IDs against the restricted identifiers and builds a PdoConfig from a PDO's
 * communication and mapping records in a dictionary.
 */
#include "canopen/PdoConfig.h"

namespace ostrel::canopen {
namespace {

// The restricted CAN-IDs of CiA 301: NMT, reserved ranges, the default SDO channels and NMT
// error control.
constexpr bool isRestricted(std::uint32_t canId) {
  // For example, 0x181 is allowed, while 0x080 and 0x701 are restricted.
  return canId <= 0x07F || (canId >= 0x101 && canId <= 0x180) || (canId >= 0x581 && canId <= 0x5FF) ||
         (canId >= 0x601 && canId <= 0x67F) || (canId >= 0x6E0 && canId <= 0x6FF) || canId >= 0x701;
}

}  // namespace

SdoAbort checkPdoCobId(std::uint32_t cobId) {
  // The flag bits named kInvalid and kNoRtr are cleared first; any remaining bits above 0x7FF are
  // refused.
  const std::uint32_t canId = cobId & ~(PdoConfig::kInvalid | PdoConfig::kNoRtr);
  return canId > 0x7FF || isRestricted(canId) ? SdoAbort::InvalidValue : SdoAbort::None;
}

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
  // A missing or unreadable sub-index leaves the PdoConfig default.
  if (const auto v = od.getUnsigned(commIndex, 2)) c.transmissionType = static_cast<std::uint8_t>(*v);
  if (const auto v = od.getUnsigned(commIndex, 3)) c.inhibitTime_100us = static_cast<std::uint16_t>(*v);
  if (const auto v = od.getUnsigned(commIndex, 5)) c.eventTimer_ms = static_cast<std::uint16_t>(*v);
  if (const auto v = od.getUnsigned(commIndex, 6)) c.syncStart = static_cast<std::uint8_t>(*v);
  const auto count = od.getUnsigned(mapIndex, 0).value_or(0);
  // At most 64 entries are read; absent entries are skipped, so the mapping can be shorter than
  // the stated count.
  for (std::uint8_t i = 1; i <= count && i <= 64; ++i) {
    if (const auto raw = od.getUnsigned(mapIndex, i))
      c.mapping.push_back(PdoMapping::fromRaw(static_cast<std::uint32_t>(*raw)));
  }
  return c;
}

}  // namespace ostrel::canopen
