#pragma once
// CiA 301 rules for SDO writes to the communication objects a simulated device acts on, checked
// before a value is stored (as ObjectDictionary write hooks, so access and length are already
// checked). Each returns the abort that refuses the write, or None.
//
// COB-IDs (0x1005, 0x1014, PDO sub-index 1): no 29-bit CAN-IDs (bit 29). A valid one (bit 31
// clear) must be a CAN-ID canopen::checkPdoCobId() accepts (none that CiA 301 restricts) and, for
// EMCY and PDOs, keep bits 0..29 of a valid current value: invalidate, change, validate again.
// Such refusals abort with InvalidValue.
//   0x1005 SYNC: bit 30 (this node produces SYNC) is refused, the device only consumes SYNC;
//                bit 31 is "do not care": the CAN-ID is always checked.
//   0x1014 EMCY: bit 30 is reserved and refused.
// PDO communication parameters: transmission types 241..251 are reserved, for an RPDO also 252 and
// 253 (InvalidValue). The inhibit time (sub 3) and the SYNC start value (sub 6) change only while the
// PDO is invalid (DeviceState). The transmission type and the event timer change at any time.
// PDO mapping parameters: change only while the PDO is invalid, the entries only while sub-index 0
// is 0 (DeviceState). A non-zero entry must map on its own, and sub-index 0 = n must make entries
// 1..n a mapping the PDO can carry (PdoMapper's aborts; ValueTooHigh for more entries than exist).

#include <cstdint>

#include "canopen/ObjectDictionary.h"
#include "canopen/PdoMapper.h"
#include "canopen/SdoAbort.h"

namespace ostrel::sim {

canopen::SdoAbort checkSyncCobIdWrite(std::uint32_t value);
canopen::SdoAbort checkEmcyCobIdWrite(std::uint32_t current, std::uint32_t value);
canopen::SdoAbort checkPdoCommunicationWrite(canopen::PdoDirection direction, std::uint32_t currentCobId,
                                             std::uint8_t sub, std::uint64_t value);
// `od` holds the mapping object `mapIndex` as it is before the write.
canopen::SdoAbort checkPdoMappingWrite(canopen::ObjectDictionary& od, canopen::PdoDirection direction,
                                       std::uint16_t mapIndex, bool pdoValid, std::uint8_t sub, std::uint64_t value);

}  // namespace ostrel::sim
