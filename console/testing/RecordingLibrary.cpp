/*
 * Implements the recording double behind the C operations the programs call. A file-static pointer
 * names the one installed RecordingLibrary, and each extern "C" operation finds it through
 * current(). Each operation formats its arguments with the helpers below into a line such as
 * "Ostrel_SdoRead(0, 3, 0x1018, 0x01, 1)" and hands it to record(), which stores the line, picks
 * the scripted result and tells the watcher. Operations with outputs then copy the scripted
 * answers into the caller's buffers, cut to the library's maximum sizes, while the reported
 * lengths and counts stay as scripted.
 */
#include "console/testing/RecordingLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"

namespace {

// Decimal values joined by ", ", e.g. {0, 3, 1} gives "0, 3, 1" and an empty list gives "".
// Widening to long long makes a uint8_t print as a number, not as a character.
std::string joined(std::initializer_list<long long> values) {
  std::string out;
  for (const long long value : values) {
    if (!out.empty()) out += ", ";
    out += std::to_string(value);
  }
  return out;
}

// "0x" and upper-case hex padded to at least digits: hex(0x1018, 4) is "0x1018", hex(5, 2) is
// "0x05", and a wider value keeps all its digits. The callers pass values of at most 32 bits, ten
// characters and the NUL.
std::string hex(long long value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, value);
  return text;
}

// A text operation's answer: NUL-terminated, cut to fit size bytes.
std::uint16_t handOver(const std::string& text, char* buffer, std::uint32_t size) {
  // At most size - 1 characters, so the NUL always fits: with size 5, "sim (default)" arrives as
  // "sim ". The result is 0 whatever was cut.
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = '\0';
  return 0;
}

// Each entry as eight hex digits, space-separated, in brackets: {0x60000108, 0x60010208} gives
// "[0x60000108 0x60010208]", and count 0 gives "[]".
std::string words(const std::uint32_t* entries, std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) out += (i ? " " : "") + hex(entries[i], 8);
  return out + "]";
}

// Writes ids to the caller's list, at most its room, and the count reported.
void handOver(const std::vector<std::uint16_t>& ids, std::uint8_t count, std::uint8_t* countOut,
              std::uint16_t* cobIds) {
  // The copy is capped at OSTREL_PDO_IDS_MAX ids, but the count is reported as given, so a
  // scripted count may claim more ids than were written.
  std::copy_n(ids.begin(), std::min<std::size_t>(ids.size(), OSTREL_PDO_IDS_MAX), cobIds);
  *countOut = count;
}

// Bytes as two hex digits each in brackets, e.g. "[01 A0 FF]"; text holds the separator, two
// digits and the NUL.
std::string bytes(const std::uint8_t* data, std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    char text[4];
    std::snprintf(text, sizeof text, "%s%02X", i ? " " : "", static_cast<unsigned>(data[i]));
    out += text;
  }
  return out + "]";
}

}  // namespace

namespace ostrel::console::testing {
namespace {
// The double current() hands out; set by the newest constructor.
RecordingLibrary* installed = nullptr;
}  // namespace

// A newer double replaces any earlier one as the installed one.
RecordingLibrary::RecordingLibrary() { installed = this; }

RecordingLibrary::~RecordingLibrary() {
  // Cleared only if this one is still installed, so destroying an older double leaves a newer one
  // in place.
  if (installed == this) installed = nullptr;
}

// Every operation goes through here; with no double in place it prints the message to stderr and
// aborts the process.
RecordingLibrary& RecordingLibrary::current() {
  if (!installed) {
    std::fputs("RecordingLibrary: a library operation was called with no double in place\n", stderr);
    std::abort();
  }
  return *installed;
}

// The result is 0 (OSTREL_OK) unless answer() scripted a code under this exact operation name. The
// lock covers both the append and the code lookup, since handlers record from the library's
// threads. The watcher runs after the lock is released, so a watcher that itself calls an
// operation does not block on the mutex.
std::uint16_t RecordingLibrary::record(const std::string& operation, const std::string& arguments) {
  const std::string call = operation + "(" + arguments + ")";
  std::uint16_t result = OSTREL_OK;
  {
    const std::lock_guard<std::mutex> guard(callsLock_);
    calls_.push_back(call);
    const auto code = codes_.find(operation);
    if (code != codes_.end()) result = code->second;
  }
  if (watcher_) watcher_(call);
  return result;
}

// An unknown kind, or one never installed, gives null.
RecordingLibrary::Handler RecordingLibrary::handler(const std::string& kind) const {
  const auto found = handlers_.find(kind);
  return found == handlers_.end() ? nullptr : found->second;
}

// A slot never answered reads "sim (default)".
std::string RecordingLibrary::binding(std::uint8_t slot) const {
  const auto found = bindings_.find(slot);
  return found == bindings_.end() ? "sim (default)" : found->second;
}

std::string RecordingLibrary::lastError(std::uint8_t slot) const {
  const auto found = lastErrors_.find(slot);
  return found == lastErrors_.end() ? std::string{} : found->second;
}

// The pointer points into the map, so a later answerPdo for the same COB-ID changes what it shows;
// null for a COB-ID never answered.
const RecordingLibrary::PdoAnswer* RecordingLibrary::pdo(std::uint16_t cobId) const {
  const auto found = pdos_.find(cobId);
  return found == pdos_.end() ? nullptr : &found->second;
}

}  // namespace ostrel::console::testing

using ostrel::console::testing::RecordingLibrary;

extern "C" {

// The call is recorded with its configuration in quotes, but the scripted port (7 unless told) is
// returned whatever code record() picked.
std::int32_t uart_Open(const char* configuration) {
  RecordingLibrary& library = RecordingLibrary::current();
  library.record("uart_Open", std::string("\"") + configuration + "\"");
  return library.port();
}

// Returns the recorded code, so answer("uart_Close", …) scripts its result.
std::int32_t uart_Close(std::int32_t handle) {
  return RecordingLibrary::current().record("uart_Close", std::to_string(handle));
}

// Not recorded: the text comes straight from the scripted bindings.
std::uint16_t Ostrel_SlotBindingText(std::uint8_t slot, char* buffer, std::uint32_t size) {
  return handOver(RecordingLibrary::current().binding(slot), buffer, size);
}

// Not recorded either; a slot never answered gives the empty text.
std::uint16_t Ostrel_LastErrorText(std::uint8_t slot, char* buffer, std::uint32_t size) {
  return handOver(RecordingLibrary::current().lastError(slot), buffer, size);
}

std::uint16_t Ostrel_SlowRateTune(std::uint8_t slot, std::uint16_t sdoTimeout_ms, std::uint16_t supervisionTime_ms) {
  return RecordingLibrary::current().record("Ostrel_SlowRateTune", joined({slot, sdoTimeout_ms, supervisionTime_ms}));
}

std::uint16_t Ostrel_MasterInit(std::uint8_t slot, std::int32_t port, std::uint8_t ownNodeId, std::uint8_t bitRateIndex,
                                std::uint8_t mode) {
  return RecordingLibrary::current().record("Ostrel_MasterInit", joined({slot, port, ownNodeId, bitRateIndex, mode}));
}

std::uint16_t Ostrel_MasterShutdown(std::uint8_t slot) {
  return RecordingLibrary::current().record("Ostrel_MasterShutdown", joined({slot}));
}

std::uint16_t Ostrel_NodeAdd(std::uint8_t slot, std::uint8_t nodeId, std::uint8_t kind, std::uint16_t nodeValue,
                             std::uint16_t responseUnit_ms, std::uint8_t mode) {
  return RecordingLibrary::current().record("Ostrel_NodeAdd",
                                            joined({slot, nodeId, kind, nodeValue, responseUnit_ms, mode}));
}

std::uint16_t Ostrel_NodeRemove(std::uint8_t slot, std::uint8_t nodeId, std::uint8_t mode) {
  return RecordingLibrary::current().record("Ostrel_NodeRemove", joined({slot, nodeId, mode}));
}

// The index is recorded as four hex digits and the sub-index as two, the rest in decimal.
std::uint16_t Ostrel_SdoRead(std::uint8_t slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub,
                             std::uint32_t* length, std::uint8_t* data, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record(
      "Ostrel_SdoRead", joined({slot, nodeId}) + ", " + hex(index, 4) + ", " + hex(sub, 2) + ", " + joined({mode}));
  // The scripted data is copied even when the scripted code is a failure, cut to
  // OSTREL_SDO_READ_MAX bytes, while length reports dataLength() uncut.
  const std::size_t count = std::min<std::size_t>(library.data().size(), OSTREL_SDO_READ_MAX);
  std::copy_n(library.data().begin(), count, data);
  *length = library.dataLength();
  return code;
}

std::uint16_t Ostrel_SdoWrite(std::uint8_t slot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub,
                              std::uint8_t length, const std::uint8_t* data, std::uint16_t* replyLength,
                              std::uint8_t* reply, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  // The callers hand over all four bytes whatever the length.
  const std::uint16_t code = library.record(
      "Ostrel_SdoWrite", joined({slot, nodeId}) + ", " + hex(index, 4) + ", " + hex(sub, 2) + ", " + joined({length}) +
                             ", " + bytes(data, OSTREL_SDO_WRITE_DATA_MAX) + ", " + joined({mode}));
  // The reply is cut to OSTREL_SDO_REPLY_MAX bytes; replyLength is the scripted length narrowed to
  // 16 bits.
  const std::size_t count = std::min<std::size_t>(library.data().size(), OSTREL_SDO_REPLY_MAX);
  std::copy_n(library.data().begin(), count, reply);
  *replyLength = static_cast<std::uint16_t>(library.dataLength());
  return code;
}

std::uint16_t Ostrel_PdoWrite(std::uint8_t slot, std::uint16_t cobId, std::uint8_t flags, std::uint8_t length,
                              const std::uint8_t* data, std::uint8_t mode) {
  // The callers hand over all eight bytes whatever the length.
  return RecordingLibrary::current().record("Ostrel_PdoWrite", joined({slot}) + ", " + hex(cobId, 3) + ", " +
                                                                   joined({flags, length}) + ", " +
                                                                   bytes(data, OSTREL_PDO_MAX) + ", " + joined({mode}));
}

std::uint16_t Ostrel_PdoRemote(std::uint8_t slot, std::uint16_t cobId, std::uint8_t* length, std::uint8_t* data,
                               std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code =
      library.record("Ostrel_PdoRemote", joined({slot}) + ", " + hex(cobId, 3) + ", " + joined({mode}));
  // The data is cut to OSTREL_PDO_MAX bytes and the length narrowed to 8 bits: a scripted length
  // of 300 arrives as 44.
  std::copy_n(library.data().begin(), std::min<std::size_t>(library.data().size(), OSTREL_PDO_MAX), data);
  *length = static_cast<std::uint8_t>(library.dataLength());
  return code;
}

std::uint16_t Ostrel_PdoRead(std::uint8_t slot, std::uint16_t cobId, std::uint8_t* ready, std::uint8_t* length,
                             std::uint8_t* data, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  // The code record() picks is dropped: the result comes only from the PdoAnswer, so answer() has
  // no effect here.
  library.record("Ostrel_PdoRead", joined({slot}) + ", " + hex(cobId, 3) + ", " + joined({mode}));
  const RecordingLibrary::PdoAnswer* answer = library.pdo(cobId);
  // A COB-ID with no answer is still recorded, returns OSTREL_NOTHING_RECEIVED and leaves ready,
  // length and data untouched.
  if (!answer) return OSTREL_NOTHING_RECEIVED;
  // Outputs are written only when the scripted code is OSTREL_OK; any other code is returned with
  // the outputs as the caller left them.
  if (answer->code == OSTREL_OK) {
    *ready = answer->ready;
    *length = answer->length;
    std::copy_n(answer->bytes.begin(), std::min<std::size_t>(answer->bytes.size(), OSTREL_PDO_MAX), data);
  }
  return answer->code;
}

std::uint16_t Ostrel_ListenModeSet(std::uint8_t slot, std::uint8_t on, std::uint8_t mode) {
  return RecordingLibrary::current().record("Ostrel_ListenModeSet", joined({slot, on, mode}));
}

std::uint16_t Ostrel_NodeAddWithEds(std::uint8_t slot, std::uint8_t nodeId, const char* edsPath,
                                    std::uint16_t nodeValue, std::uint16_t responseUnit_ms, std::uint8_t mode) {
  return RecordingLibrary::current().record(
      "Ostrel_NodeAddWithEds",
      joined({slot, nodeId}) + ", \"" + edsPath + "\", " + joined({nodeValue, responseUnit_ms, mode}));
}

std::uint16_t Ostrel_EmcyIdSet(std::uint8_t slot, std::uint8_t nodeId, std::uint16_t cobId, std::uint8_t mode) {
  return RecordingLibrary::current().record("Ostrel_EmcyIdSet",
                                            joined({slot, nodeId}) + ", " + hex(cobId, 3) + ", " + joined({mode}));
}

std::uint16_t Ostrel_PdoInstall(std::uint8_t slot, std::uint8_t nodeId, std::uint16_t cobId, std::uint8_t direction,
                                std::uint16_t pdoNumber, std::uint8_t transmissionType, std::uint16_t eventTime_ms,
                                std::uint8_t entryCount, const std::uint32_t* entries, std::uint8_t mode) {
  return RecordingLibrary::current().record(
      "Ostrel_PdoInstall", joined({slot, nodeId}) + ", " + hex(cobId, 3) + ", " +
                               joined({direction, pdoNumber, transmissionType, eventTime_ms, entryCount}) + ", " +
                               words(entries, entryCount) + ", " + joined({mode}));
}

std::uint16_t Ostrel_NodeStateGet(std::uint8_t slot, std::uint8_t nodeId, std::uint8_t* state, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  // The scripted NMT state is written whatever code is returned.
  const std::uint16_t code = library.record("Ostrel_NodeStateGet", joined({slot, nodeId, mode}));
  *state = library.node().nmtState;
  return code;
}

std::uint16_t Ostrel_EmcyIdGet(std::uint8_t slot, std::uint8_t nodeId, std::uint16_t* cobId, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record("Ostrel_EmcyIdGet", joined({slot, nodeId, mode}));
  *cobId = library.node().emcyId;
  return code;
}

std::uint16_t Ostrel_EmcyRead(std::uint8_t slot, std::uint8_t nodeId, std::uint8_t* arrivedSinceLastRead,
                              std::uint8_t* data, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record("Ostrel_EmcyRead", joined({slot, nodeId, mode}));
  const std::vector<std::uint8_t>& emcy = library.node().emcy;
  // The EMCY data is cut to OSTREL_PDO_MAX bytes; arrivedSinceLastRead is set to 1 on every call,
  // so each read looks like fresh news.
  std::copy_n(emcy.begin(), std::min<std::size_t>(emcy.size(), OSTREL_PDO_MAX), data);
  *arrivedSinceLastRead = 1;
  return code;
}

std::uint16_t Ostrel_RxPdoIdsGet(std::uint8_t slot, std::uint8_t nodeId, std::uint8_t* count, std::uint16_t* cobIds,
                                 std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record("Ostrel_RxPdoIdsGet", joined({slot, nodeId, mode}));
  const std::vector<std::uint16_t>& ids = library.node().rxPdos;
  // The reported count is the number of scripted ids, narrowed to 8 bits.
  handOver(ids, static_cast<std::uint8_t>(ids.size()), count, cobIds);
  return code;
}

std::uint16_t Ostrel_TxPdoIdsGet(std::uint8_t slot, std::uint8_t nodeId, std::uint8_t* count, std::uint16_t* cobIds,
                                 std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record("Ostrel_TxPdoIdsGet", joined({slot, nodeId, mode}));
  const std::vector<std::uint16_t>& ids = library.node().txPdos;
  // A set txCount replaces the reported count: with txPdos {0x181} and txCount 4, one id is
  // written and the count says 4.
  handOver(ids, library.node().txCount.value_or(static_cast<std::uint8_t>(ids.size())), count, cobIds);
  return code;
}

namespace {

// Records whether a handler or null was given, and stores it only when the code is OSTREL_OK, so a
// scripted failure keeps whatever handler was installed before; a null installed with success
// makes handler(kind) return null.
std::uint16_t install(const char* operation, const char* kind, std::uint8_t slot, OstrelHandler handler) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record(operation, joined({slot}) + (handler ? ", handler" : ", null"));
  if (code == OSTREL_OK) library.install(kind, handler);
  return code;
}

}  // namespace

std::uint16_t Ostrel_SdoReadIsrInstall(std::uint8_t slot, OstrelHandler handler) {
  return install("Ostrel_SdoReadIsrInstall", "SdoRead", slot, handler);
}

std::uint16_t Ostrel_SdoWriteIsrInstall(std::uint8_t slot, OstrelHandler handler) {
  return install("Ostrel_SdoWriteIsrInstall", "SdoWrite", slot, handler);
}

std::uint16_t Ostrel_OutputPdoIsrInstall(std::uint8_t slot, OstrelHandler handler) {
  return install("Ostrel_OutputPdoIsrInstall", "OutputPdo", slot, handler);
}

std::uint16_t Ostrel_RemotePdoIsrInstall(std::uint8_t slot, OstrelHandler handler) {
  return install("Ostrel_RemotePdoIsrInstall", "RemotePdo", slot, handler);
}

std::uint16_t Ostrel_SdoReadRequestGet(std::uint8_t* requestSlot, std::uint16_t* index, std::uint8_t* sub) {
  RecordingLibrary& library = RecordingLibrary::current();
  // The scripted request is read by reference; the result is its code, not the one record() picks,
  // so answer() does not apply to the fetch operations.
  const RecordingLibrary::Request& request = library.request();
  library.record("Ostrel_SdoReadRequestGet", "");
  *requestSlot = request.slot;
  *index = request.index;
  *sub = request.subIndex;
  return request.code;
}

std::uint16_t Ostrel_SdoWriteRequestGet(std::uint8_t* requestSlot, std::uint16_t* index, std::uint8_t* sub,
                                        std::uint8_t* length, std::uint8_t* data) {
  RecordingLibrary& library = RecordingLibrary::current();
  const RecordingLibrary::Request& request = library.request();
  library.record("Ostrel_SdoWriteRequestGet", "");
  *requestSlot = request.slot;
  *index = request.index;
  *sub = request.subIndex;
  *length = request.length;
  // The data is cut to OSTREL_SDO_WRITE_DATA_MAX bytes, while length is the scripted one and may
  // say more.
  std::copy_n(request.data.begin(), std::min<std::size_t>(request.data.size(), OSTREL_SDO_WRITE_DATA_MAX), data);
  return request.code;
}

std::uint16_t Ostrel_OutputPdoGet(std::uint8_t* requestSlot, std::uint16_t* cobId, std::uint8_t* length,
                                  std::uint8_t* data) {
  RecordingLibrary& library = RecordingLibrary::current();
  const RecordingLibrary::Request& request = library.request();
  library.record("Ostrel_OutputPdoGet", "");
  *requestSlot = request.slot;
  *cobId = request.cobId;
  *length = request.length;
  // Cut to OSTREL_PDO_MAX bytes here; the scripted length is reported as it stands.
  std::copy_n(request.data.begin(), std::min<std::size_t>(request.data.size(), OSTREL_PDO_MAX), data);
  return request.code;
}

std::uint16_t Ostrel_RemotePdoGet(std::uint8_t* requestSlot, std::uint16_t* cobId) {
  RecordingLibrary& library = RecordingLibrary::current();
  const RecordingLibrary::Request& request = library.request();
  library.record("Ostrel_RemotePdoGet", "");
  *requestSlot = request.slot;
  *cobId = request.cobId;
  return request.code;
}

std::uint16_t Ostrel_SdoReply(std::uint8_t requestSlot, std::uint8_t kind, std::uint16_t index, std::uint8_t sub,
                              std::uint8_t length, const std::uint8_t* data) {
  // A null data pointer is recorded as "null"; otherwise exactly length bytes are printed.
  return RecordingLibrary::current().record("Ostrel_SdoReply", joined({requestSlot, kind}) + ", " + hex(index, 4) +
                                                                   ", " + hex(sub, 2) + ", " + joined({length}) + ", " +
                                                                   (data ? bytes(data, length) : "null"));
}

std::uint16_t Ostrel_SdoAbortSend(std::uint8_t requestSlot, std::uint8_t nodeId, std::uint16_t index, std::uint8_t sub,
                                  std::uint32_t abortCode, std::uint8_t mode) {
  return RecordingLibrary::current().record("Ostrel_SdoAbortSend", joined({requestSlot, nodeId}) + ", " +
                                                                       hex(index, 4) + ", " + hex(sub, 2) + ", " +
                                                                       hex(abortCode, 8) + ", " + joined({mode}));
}

// Always PLOVAN_OK; inputs is atomic, so a test thread may change it while a program reads.
std::int32_t plovan_ReadDI(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels, std::uint32_t* value) {
  RecordingLibrary& library = RecordingLibrary::current();
  library.record("plovan_ReadDI", joined({handle, ioSlot, channels}));
  *value = library.inputs;
  return PLOVAN_OK;
}

std::int32_t plovan_ReadDO(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels, std::uint32_t* value) {
  RecordingLibrary& library = RecordingLibrary::current();
  library.record("plovan_ReadDO", joined({handle, ioSlot, channels}));
  *value = library.outputs;
  return PLOVAN_OK;
}

std::int32_t plovan_WriteDO(std::int32_t handle, std::uint8_t ioSlot, std::uint8_t channels, std::uint32_t value) {
  RecordingLibrary& library = RecordingLibrary::current();
  library.record("plovan_WriteDO", joined({handle, ioSlot, channels}) + ", " + hex(value, 4));
  // The value written becomes what plovan_ReadDO reads back; it is recorded as at least four hex
  // digits.
  library.outputs = value;
  return PLOVAN_OK;
}

std::uint16_t Ostrel_SyncIdGet(std::uint8_t slot, std::uint8_t nodeId, std::uint16_t* cobId, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record("Ostrel_SyncIdGet", joined({slot, nodeId, mode}));
  // The COB-ID is written only on success, so a scripted failure leaves the caller's value as it
  // was.
  if (code == OSTREL_OK) *cobId = library.syncId;
  return code;
}

std::uint16_t Ostrel_SyncIdChange(std::uint8_t slot, std::uint8_t nodeId, std::uint16_t cobId, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code =
      library.record("Ostrel_SyncIdChange", joined({slot, nodeId}) + ", " + hex(cobId, 3) + ", " + joined({mode}));
  // Only a successful change moves syncId; a failure is recorded and the old COB-ID stays.
  if (code == OSTREL_OK) library.syncId = cobId;
  return code;
}

std::uint16_t Ostrel_SyncSend(std::uint8_t slot, std::uint16_t cobId, std::uint16_t period_ms, std::uint16_t count,
                              std::uint8_t mode) {
  return RecordingLibrary::current().record(
      "Ostrel_SyncSend", joined({slot}) + ", " + hex(cobId, 3) + ", " + joined({period_ms, count, mode}));
}

std::uint16_t Ostrel_SyncListGet(std::uint8_t slot, std::uint16_t* cobIds, std::uint16_t* periods_ms,
                                 std::uint32_t* remaining, std::uint8_t mode) {
  RecordingLibrary& library = RecordingLibrary::current();
  const std::uint16_t code = library.record("Ostrel_SyncListGet", joined({slot, mode}));
  // At most OSTREL_SYNC_TABLE entries are filled, fewer if syncTable is shorter, and the rows
  // beyond are not written; they are filled even when a failure code is returned.
  for (std::size_t i = 0; i < library.syncTable.size() && i < OSTREL_SYNC_TABLE; ++i) {
    cobIds[i] = library.syncTable[i].cobId;
    periods_ms[i] = library.syncTable[i].period;
    remaining[i] = library.syncTable[i].count;
  }
  return code;
}

}  // extern "C"
