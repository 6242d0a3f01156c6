#pragma once
// An SDO transfer of a slot's Master with a node, waited for, and its end as a result code.

#include <cstdint>
#include <vector>

#include "platform/ostrel/ResultCode.h"
#include "platform/ostrel/RunningSlot.h"

namespace ostrel::library {

struct SdoOutcome {
  // Ok; SdoAborted (by the node, or by our client for a reason other than those below);
  // SdoTimeout (our client gave up waiting); TooLarge (more than the upload limit);
  // ListenOnly (the slot listens); BusUnavailable (the engine stopped answering).
  ResultCode code = ResultCode::Ok;
  // An upload's data; with SdoAborted the abort code's four bytes, least significant first, as
  // the C operations hand it on.
  std::vector<std::uint8_t> data{};
};

// Neither inside a handler of the slot.
SdoOutcome sdoUpload(RunningSlot& slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub);
SdoOutcome sdoDownload(RunningSlot& slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub,
                       std::vector<std::uint8_t> data);

}  // namespace ostrel::library
