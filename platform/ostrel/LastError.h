#pragma once
// Why each slot's last failed call failed (Ostrel_LastErrorText), and the one place where the
// library says a reason: a warning in the logging category of the layer that found it
// (log/Categories.h), which Qt's message handler writes to standard error unless the program
// installed a handler of its own.
//
// A reason found on the way (a bus that does not open, a line of an EDS file) is explained by
// whoever finds it, on the calling thread; the operation frame (Operation.h) then keeps it for the
// call's slot when the call fails, or else the meaning of the result code (with the abort code
// and its meaning for an aborted SDO transfer).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ostrel/ResultCode.h"

class QLoggingCategory;

namespace ostrel::library {

// The layer that found a failure, as its logging category (lcCan, lcCanopen, lcLibrary, lcSim).
using FoundBy = const QLoggingCategory& (*)();

// Says `reason` once, as a warning in `foundBy`'s category, and keeps it for the call under way.
void explainFailure(FoundBy foundBy, const std::string& reason);
// Keeps the abort code of the call's aborted SDO transfer for its last error, on the calling
// thread. Said nowhere: to a program reading objects an abort is an answer, not a failure.
void noteSdoAbort(std::uint32_t abortCode);
// A failure found outside any call, on any thread (a replay that breaks off): said as
// explainFailure says it, and kept as the slot's last error at once.
void keepFailure(FoundBy foundBy, std::uint8_t slot, ResultCode result, const std::string& reason);
// The end of a call: a non-zero result becomes the slot's last error (with no slot, the reason is
// forgotten). Success leaves the slot's last error as it was.
void endCall(std::optional<std::uint8_t> slot, ResultCode result);
// The slot's last error; empty while none has happened since the process started.
std::string lastErrorText(std::uint8_t slot);
// What a result code means, in a few words.
const char* meaning(ResultCode result);

}  // namespace ostrel::library
