// The C operations reading and writing a node's objects by SDO.
#include <algorithm>

#include "ostrel/Ostrel.h"
#include "platform/ostrel/Operation.h"
#include "platform/ostrel/SdoTransfer.h"

using namespace ostrel::library;

extern "C" {

uint16_t Ostrel_SdoRead(uint8_t slot, uint8_t nodeId, uint16_t index, uint8_t sub, uint32_t* length, uint8_t* data,
                        uint8_t mode) {
  return waitingOnSlot(slot, {check::mode(mode), check::node(nodeId), check::given(length), check::given(data)},
                       [&](RunningSlot& s) {
                         const SdoOutcome r = sdoUpload(s, nodeId, index, sub);
                         *length = 0;
                         // The upload limit is OSTREL_SDO_READ_MAX already; this keeps the buffer safe regardless.
                         if (r.data.size() > OSTREL_SDO_READ_MAX) return ResultCode::TooLarge;
                         // *length was cleared first, so a TooLarge return leaves it at 0.
                         // Otherwise the outcome's bytes are copied whatever r.code says, and
                         // r.code is returned as the result.
                         std::copy(r.data.begin(), r.data.end(), data);
                         *length = static_cast<uint32_t>(r.data.size());
                         return r.code;
                       });
}

uint16_t Ostrel_SdoWrite(uint8_t slot, uint8_t nodeId, uint16_t index, uint8_t sub, uint8_t length, const uint8_t* data,
                         uint16_t* replyLength, uint8_t* reply, uint8_t mode) {
  // length 0 is refused with InvalidLength, as is anything above OSTREL_SDO_WRITE_DATA_MAX.
  return waitingOnSlot(slot,
                       {check::mode(mode), check::node(nodeId),
                        check::that(length >= 1 && length <= OSTREL_SDO_WRITE_DATA_MAX, ResultCode::InvalidLength),
                        check::given(data), check::given(replyLength), check::given(reply)},
                       [&](RunningSlot& s) {
                         // The download buffer is built from data[0, length), so the length check
                         // above bounds how much is read from the caller.
                         const SdoOutcome r = sdoDownload(s, nodeId, index, sub, {data, data + length});
                         // Nothing on success; the abort code on SdoAborted.
                         std::copy(r.data.begin(), r.data.end(), reply);
                         *replyLength = static_cast<uint16_t>(r.data.size());
                         return r.code;
                       });
}

}  // extern "C"
