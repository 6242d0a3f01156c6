/*
 * Keeps each slot's last failure in a mutex-guarded array, with the reason and SDO abort code of
 * the call under way staged per thread until the call ends. explainFailure and noteSdoAbort stage;
 * endCall moves the staged reason into the slot's record on failure and clears the staging in
 * every case; keepFailure writes a record directly from any thread. lastErrorText builds the text
 * only when asked for, as "code: words".
 */
#include "platform/ostrel/LastError.h"

#include "can/Quoted.h"
#include "canopen/SdoAbort.h"
#include "log/Categories.h"
#include "platform/ostrel/SlotCount.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <utility>

namespace ostrel::library {

namespace {

// A reason longer than 400 characters keeps its first 400 and gains "...", so a 1000-character
// reason becomes 403 characters before it is made printable.
constexpr std::size_t kShown = 400;  // a reason may quote outside input of any length

// Kept as they come and put into words only when asked for: the monitor's reads end with
// NothingReceived ten times a second per PDO.
struct Failure {
  // Ok marks a slot with no failure recorded, for which lastErrorText returns an empty string.
  ResultCode code = ResultCode::Ok;
  std::string reason;                       // empty: the code's meaning
  std::optional<std::uint32_t> sdoAbort{};  // SdoAborted: the transfer's abort code
};

// Thread-local, so calls running at once on different threads never take each other's reasons or
// abort codes.
thread_local std::string explained;                 // by the call under way on this thread
thread_local std::optional<std::uint32_t> aborted;  // the call under way's SDO abort code
std::mutex mutex;
std::array<Failure, kSlotCount> lastFailures;  // guarded by mutex

// An aborted transfer names its abort code and what CiA 301 says it means.
std::string wordsFor(const Failure& failure) {
  // A kept reason wins over the code's meaning. An abort code is formatted as eight zero-padded
  // hex digits and a space, e.g. 0x5040000 gives "0x05040000 ", then the code's description.
  if (!failure.reason.empty()) return failure.reason;
  if (!failure.sdoAbort) return meaning(failure.code);
  // 16 bytes hold "0x", eight digits, the space and the terminating NUL, which is 12.
  char abortCode[16];
  std::snprintf(abortCode, sizeof abortCode, "0x%08X ", static_cast<unsigned>(*failure.sdoAbort));
  return std::string(meaning(failure.code)) + ": " + abortCode +
         std::string(canopen::describe(static_cast<canopen::SdoAbort>(*failure.sdoAbort)));
}

// Printable, as the words a reason quotes are: a file name may hold anything.
std::string shown(const std::string& reason) {
  return can::printable(reason.size() > kShown ? reason.substr(0, kShown) + "..." : reason);
}

}  // namespace

void explainFailure(FoundBy foundBy, const std::string& reason) {
  explained = shown(reason);
  qCWarning(foundBy, "%s", explained.c_str());
}

void noteSdoAbort(std::uint32_t abortCode) { aborted = abortCode; }

void keepFailure(FoundBy foundBy, std::uint8_t slot, ResultCode result, const std::string& reason) {
  std::string said = shown(reason);
  qCWarning(foundBy, "%s", said.c_str());
  const std::lock_guard lock(mutex);
  // An out-of-range slot is still logged but not kept. The aggregate assignment also resets
  // sdoAbort, so an earlier abort code never sticks to this reason.
  if (slot < kSlotCount) lastFailures[slot] = {result, std::move(said)};
}

void endCall(std::optional<std::uint8_t> slot, ResultCode result) {
  // Taken and cleared on every call, success included, so an abort noted in one call never leaks
  // into the next call on this thread.
  const std::optional<std::uint32_t> sdoAbort = std::exchange(aborted, std::nullopt);
  // On success, or with no valid slot, the staged reason is dropped and the slot's last error
  // stays as it was.
  if (result == ResultCode::Ok || !slot || *slot >= kSlotCount) {
    explained.clear();
    return;
  }
  const std::lock_guard lock(mutex);
  Failure& last = lastFailures[*slot];
  last.code = result;
  // swap moves the reason without a copy. An empty reason later makes wordsFor fall back to the
  // code's meaning.
  last.reason.swap(explained);
  // The abort code is kept only for SdoAborted; any other failure clears it.
  last.sdoAbort = result == ResultCode::SdoAborted ? sdoAbort : std::nullopt;
  explained.clear();
}

std::string lastErrorText(std::uint8_t slot) {
  const std::lock_guard lock(mutex);
  if (slot >= kSlotCount || lastFailures[slot].code == ResultCode::Ok) return {};
  const Failure& last = lastFailures[slot];
  return std::to_string(toCode(last.code)) + ": " + wordsFor(last);
}

const char* meaning(ResultCode result) {
  switch (result) {
    case ResultCode::Ok: return "success";
    case ResultCode::InvalidSlot: return "no such slot (0 to 7)";
    case ResultCode::InvalidPort: return "not a port uart_Open returned, or closed since";
    case ResultCode::InvalidBitRate: return "no such bit-rate index (0 to 7)";
    case ResultCode::InvalidNode: return "no such node ID (1 to 127)";
    case ResultCode::InvalidCobId: return "COB-ID above 0x7FF or kept for another service";
    case ResultCode::InvalidLength: return "a data length the operation does not take";
    case ResultCode::InvalidArgument: return "an argument the operation does not take";
    case ResultCode::NotStarted: return "the slot's master is not running";
    case ResultCode::AlreadyStarted: return "the slot's master is running already";
    case ResultCode::NodeNotAdded: return "the node was not added";
    case ResultCode::NodeAlreadyAdded: return "the node was added already";
    case ResultCode::NodeNotAnswering: return "the node did not answer the read of 0x1000 in time";
    case ResultCode::TableFull: return "the table is full";
    case ResultCode::ListenOnly: return "the slot only listens";
    case ResultCode::NothingReceived: return "nothing received yet";
    case ResultCode::EdsMissing: return "the EDS file cannot be read";
    case ResultCode::EdsInvalid: return "not a valid EDS file";
    case ResultCode::SdoTimeout: return "the node did not answer in time (the transfer was aborted)";
    case ResultCode::BusUnavailable: return "the slot's bus is not available";
    case ResultCode::NoRequest: return "no such request being handled";
    case ResultCode::TooLarge: return "the data would not fit the caller's buffer (the transfer was aborted)";
    case ResultCode::NoAnswer: return "no answer to the remote request in time";
    case ResultCode::NotADevice: return "the slot was started without a node ID of its own";
    case ResultCode::InHandler: return "not allowed inside a handler";
    case ResultCode::SdoAborted: return "the SDO transfer was aborted";
    case ResultCode::NodeStateUnknown: return "nothing heard from the node yet";
    case ResultCode::NodeLost: return "the node's heartbeat or guarding answers stopped";
    case ResultCode::OutOfResources: return "memory or a thread could not be had";
  }
  // Reached only for a value matching no enumerator, such as one cast from an integer.
  return "an unknown result";
}

}  // namespace ostrel::library
