// The C operations a handler uses: fetching the request it handles and answering an SDO request.
#include <algorithm>

#include "ostrel/Ostrel.h"
#include "platform/ostrel/Operation.h"

using namespace ostrel::library;

namespace {

// The request being handled on this thread if it is of the kind; nullptr otherwise.
CurrentRequest* handling(RequestKind kind) {
  // Returns nullptr both when nothing is being handled and when the handled request is of another
  // kind, so each Get operation below reports NoRequest in either case.
  CurrentRequest* r = currentRequest();
  return r != nullptr && r->kind == kind ? r : nullptr;
}

// The SDO request of the slot on index/sub being handled and not yet answered; nullptr otherwise.
SdoRequest* pendingSdo(uint8_t slot, bool write, uint16_t index, uint8_t sub) {
  // A write confirmation looks for an SdoWrite request and a read answer for an SdoRead. Slot,
  // index and sub must all match the handled request, so an answer meant for another object is
  // refused rather than attached to this one.
  CurrentRequest* r = handling(write ? RequestKind::SdoWrite : RequestKind::SdoRead);
  if (r == nullptr || r->slot != slot) return nullptr;
  SdoRequest* sdo = r->sdo;
  // Once answered is set, this returns nullptr, so a second reply or abort for the same request
  // gets NoRequest and each request is answered at most once.
  return sdo->index == index && sdo->sub == sub && !sdo->answered ? sdo : nullptr;
}

}  // namespace

extern "C" {

uint16_t Ostrel_SdoReadRequestGet(uint8_t* requestSlot, uint16_t* index, uint8_t* sub) {
  // No slot is passed to operation because the slot is an output here; each output pointer goes
  // through check::given.
  return operation(std::nullopt, {check::given(requestSlot), check::given(index), check::given(sub)}, [&] {
    const CurrentRequest* r = handling(RequestKind::SdoRead);
    // The outputs are left untouched when no SDO read is being handled.
    if (r == nullptr) return ResultCode::NoRequest;
    *requestSlot = r->slot;
    *index = r->sdo->index;
    *sub = r->sdo->sub;
    return ResultCode::Ok;
  });
}

// Copies at most OSTREL_SDO_WRITE_DATA_MAX bytes; length is the request's own (up to 255).
uint16_t Ostrel_SdoWriteRequestGet(uint8_t* requestSlot, uint16_t* index, uint8_t* sub, uint8_t* length,
                                   uint8_t* data) {
  return operation(
      std::nullopt,
      {check::given(requestSlot), check::given(index), check::given(sub), check::given(length), check::given(data)},
      [&] {
        const CurrentRequest* r = handling(RequestKind::SdoWrite);
        if (r == nullptr) return ResultCode::NoRequest;
        const auto& bytes = r->sdo->data;
        *requestSlot = r->slot;
        *index = r->sdo->index;
        *sub = r->sdo->sub;
        *length = static_cast<uint8_t>(bytes.size());  // DeviceSide refuses longer writes
        // When the request holds more bytes than OSTREL_SDO_WRITE_DATA_MAX, *length still gives
        // the full count, while only the first OSTREL_SDO_WRITE_DATA_MAX bytes are copied into
        // data.
        std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), OSTREL_SDO_WRITE_DATA_MAX), data);
        return ResultCode::Ok;
      });
}

uint16_t Ostrel_RemotePdoGet(uint8_t* requestSlot, uint16_t* cobId) {
  return operation(std::nullopt, {check::given(requestSlot), check::given(cobId)}, [&] {
    const CurrentRequest* r = handling(RequestKind::RemotePdo);
    if (r == nullptr) return ResultCode::NoRequest;
    *requestSlot = r->slot;
    *cobId = r->cobId;
    return ResultCode::Ok;
  });
}

uint16_t Ostrel_OutputPdoGet(uint8_t* requestSlot, uint16_t* cobId, uint8_t* length, uint8_t* data) {
  return operation(std::nullopt,
                   {check::given(requestSlot), check::given(cobId), check::given(length), check::given(data)}, [&] {
                     const CurrentRequest* r = handling(RequestKind::OutputPdo);
                     if (r == nullptr) return ResultCode::NoRequest;
                     // Unlike the SDO write above, the reported length here is the copied count,
                     // clamped to OSTREL_PDO_MAX.
                     const std::size_t n = std::min<std::size_t>(r->data.size(), OSTREL_PDO_MAX);
                     *requestSlot = r->slot;
                     *cobId = r->cobId;
                     *length = static_cast<uint8_t>(n);
                     std::copy_n(r->data.begin(), n, data);
                     return ResultCode::Ok;
                   });
}

uint16_t Ostrel_SdoReply(uint8_t requestSlot, uint8_t kind, uint16_t index, uint8_t sub, uint8_t length,
                         const uint8_t* data) {
  constexpr uint8_t kReadAnswer = 0;
  constexpr uint8_t kWriteConfirmation = 1;
  // kind 0 answers a read and 1 confirms a write; any other value fails the second check. A
  // confirmation carries no data, so length and data are checked only for reads.
  const bool read = kind == kReadAnswer;
  return operation(
      requestSlot,
      {check::slot(requestSlot), check::that(read || kind == kWriteConfirmation, ResultCode::InvalidArgument),
       check::that(!read || (length >= 1 && length <= OSTREL_SDO_READ_MAX), ResultCode::InvalidLength),
       check::that(!read || data != nullptr, ResultCode::InvalidArgument)},
      [&] {
        SdoRequest* request = pendingSdo(requestSlot, !read, index, sub);
        if (request == nullptr) return ResultCode::NoRequest;
        request->answered = true;
        // Only a read answer stores bytes; a write confirmation just marks the request answered.
        if (read) request->reply.assign(data, data + length);
        return ResultCode::Ok;
      });
}

uint16_t Ostrel_SdoAbortSend(uint8_t requestSlot, uint8_t nodeId, uint16_t index, uint8_t sub, uint32_t abortCode,
                             uint8_t mode) {
  return operation(requestSlot,
                   {check::slot(requestSlot), check::mode(mode), check::node(nodeId),
                    check::that(abortCode != 0, ResultCode::InvalidArgument)},
                   [&] {
                     // The kind of the handled request decides whether an SdoRead or an SdoWrite
                     // is aborted, so one call serves both. Past the NoRequest check, r is
                     // non-null, which the node comparison relies on.
                     const CurrentRequest* r = currentRequest();
                     SdoRequest* request =
                         r == nullptr ? nullptr : pendingSdo(requestSlot, r->kind == RequestKind::SdoWrite, index, sub);
                     if (request == nullptr) return ResultCode::NoRequest;
                     // nodeId must equal the master's own node ID recorded with the request;
                     // otherwise InvalidNode is returned and the request stays unanswered.
                     if (nodeId != r->ownNodeId) return ResultCode::InvalidNode;
                     request->answered = true;
                     // The 32-bit code is stored unchanged; zero was already refused by the
                     // checks.
                     request->abort = static_cast<ostrel::canopen::SdoAbort>(abortCode);
                     return ResultCode::Ok;
                   });
}

}  // extern "C"
