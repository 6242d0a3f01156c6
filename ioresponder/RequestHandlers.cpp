/*
 * Implements the module's four request handlers. Each fetches its request and returns with no
 * answer and no line if the fetch fails. The SDO handlers pass the request to a checking step
 * (readAnswer, writeOutputs). That step tests object, sub-index and length in a fixed order, sets
 * the outputs for a valid write, and yields an Outcome. The handler then sends the reply or abort
 * and replaces the pending line. The PDO handlers drop frames whose COB-ID is not the module's
 * own, or whose data is too short.
 */
#include "ioresponder/RequestHandlers.h"

#include <cstdint>
#include <span>

#include "console/ConsoleState.h"
#include "ioresponder/PendingLine.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"

namespace ostrel::ioresponder {
namespace {

constexpr std::uint8_t kDoSlot = 1;
constexpr std::uint8_t kDiSlot = 2;
constexpr std::uint8_t kChannels = 16;
// The only two objects answered: any other index is refused with kNoObject before its sub-index is
// looked at.
constexpr std::uint16_t kInputs = 0x6000;
constexpr std::uint16_t kOutputs = 0x6200;
constexpr std::uint8_t kGroups = 2;  // sub-index 0 of both: two groups of 8 channels

// SDO abort codes.
constexpr std::uint32_t kNoObject = 0x06020000;
constexpr std::uint32_t kNoSubIndex = 0x06090011;
constexpr std::uint32_t kWrongLength = 0x06070010;
constexpr std::uint32_t kReadOnly = 0x06010002;

// Second argument of Ostrel_SdoReply: 0 answers a read with data, 1 confirms a write with none.
constexpr std::uint8_t kReadAnswer = 0;
constexpr std::uint8_t kWriteConfirmation = 1;

// A failed read counts as every channel off.
std::uint32_t readInputs() {
  std::uint32_t word = 0;
  plovan_ReadDI(console::console().port, kDiSlot, kChannels, &word);
  return word;
}

std::uint32_t readOutputs() {
  std::uint32_t word = 0;
  // As with the inputs, the zero-initialised word is returned as is when the read fails.
  plovan_ReadDO(console::console().port, kDoSlot, kChannels, &word);
  return word;
}

// The group of 8 channels a sub-index 1 or 2 names.
std::uint8_t group(std::uint32_t word, std::uint8_t subIndex) {
  // Sub-index 1 takes bits 0..7 and any other value bits 8..15; callers pass only 1 or 2. With
  // outputs 0xA534, sub-index 2 gives 0xA5 and sub-index 1 gives 0x34.
  return static_cast<std::uint8_t>(word >> (subIndex == 1 ? 0 : 8));
}

CString sdoLine(LPCTSTR label, std::uint16_t index, std::uint8_t subIndex, std::span<const std::uint8_t> bytes) {
  CString line;
  // Produces "label IIII-SS:" followed by one " XX" per byte, for example "SDO Read 6000-01: 0D".
  line.Format("%s %04X-%02X:", label, static_cast<unsigned>(index), static_cast<unsigned>(subIndex));
  for (const std::uint8_t byte : bytes) line.Format("%s %02X", line.GetString(), static_cast<unsigned>(byte));
  return line;
}

// The request's answer: an abort code, or (none) the data length in the buffer.
struct Outcome {
  // Zero means success. Length is how many bytes of the buffer the event line shows: 1 for a read
  // answer, 0 for a write confirmation, 4 for an abort.
  std::uint32_t abortCode = 0;
  std::uint8_t length = 0;
};

// An abort's code goes into the buffer, least significant byte first, for the event line.
Outcome aborted(std::uint32_t code, std::uint8_t (&data)[4]) {
  // For kNoSubIndex 0x06090011 the bytes are 11 00 09 06, as the abort lines show.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(code >> (8 * i));
  return {code, 4};
}

void answerAbort(std::uint8_t requestSlot, std::uint16_t index, std::uint8_t subIndex, std::uint32_t code) {
  const console::ConsoleState& state = console::console();
  // The abort goes out under the console's node ID, the master ID the module answers as.
  Ostrel_SdoAbortSend(requestSlot, state.nodeId, index, subIndex, code, state.mode);
}

Outcome readAnswer(std::uint16_t index, std::uint8_t subIndex, std::uint8_t (&data)[4]) {
  if (index != kInputs && index != kOutputs) return aborted(kNoObject, data);
  if (subIndex > kGroups) return aborted(kNoSubIndex, data);
  // Sub-index 0 answers kGroups without touching the I/O; 1 and 2 read the live DI or DO word.
  data[0] = subIndex == 0 ? kGroups : group(index == kInputs ? readInputs() : readOutputs(), subIndex);
  return {0, 1};
}

Outcome writeOutputs(std::uint16_t index, std::uint8_t subIndex, std::uint8_t length, std::uint8_t (&data)[4]) {
  // The checks run in this order, so 0x6200 sub-index 0 with length 3 is refused as read-only, not
  // as a wrong length.
  if (index != kOutputs) return aborted(kNoObject, data);
  if (subIndex == 0) return aborted(kReadOnly, data);
  if (subIndex > kGroups) return aborted(kNoSubIndex, data);
  if (length != 1) return aborted(kWrongLength, data);
  const unsigned shift = subIndex == 1 ? 0 : 8;
  // This is a read-modify-write that keeps the other group. For example, outputs 0x0034 with 0xA5
  // written to sub-index 2: shift 8 clears bits 8..15 and ORs in 0xA500, giving 0xA534.
  const std::uint32_t word = (readOutputs() & ~(0xFFu << shift)) | (std::uint32_t{data[0]} << shift);
  plovan_WriteDO(console::console().port, kDoSlot, kChannels, word);
  return {0, 0};
}

}  // namespace

void ReadSdoIsr() {
  std::uint8_t requestSlot = 0;
  std::uint16_t index = 0;
  std::uint8_t subIndex = 0;
  std::uint8_t data[4] = {};
  if (Ostrel_SdoReadRequestGet(&requestSlot, &index, &subIndex) != OSTREL_OK) return;
  const Outcome outcome = readAnswer(index, subIndex, data);
  // A successful read always answers exactly one data byte.
  if (outcome.abortCode == 0)
    Ostrel_SdoReply(requestSlot, kReadAnswer, index, subIndex, 1, data);
  else
    answerAbort(requestSlot, index, subIndex, outcome.abortCode);
  SetPendingLine(
      sdoLine(outcome.abortCode == 0 ? "SDO Read" : "SDO Abort", index, subIndex, std::span(data, outcome.length)));
}

void WriteSdoIsr() {
  std::uint8_t requestSlot = 0;
  std::uint16_t index = 0;
  std::uint8_t subIndex = 0;
  std::uint8_t length = 0;
  std::uint8_t data[4] = {};
  if (Ostrel_SdoWriteRequestGet(&requestSlot, &index, &subIndex, &length, data) != OSTREL_OK) return;
  // The outputs are set before the answer goes out.
  const Outcome outcome = writeOutputs(index, subIndex, length, data);
  // On an abort the outputs were not touched, and the line shows the abort code's four bytes.
  if (outcome.abortCode != 0) {
    answerAbort(requestSlot, index, subIndex, outcome.abortCode);
    SetPendingLine(sdoLine("SDO Abort", index, subIndex, std::span(data, outcome.length)));
    return;
  }
  // The confirmation carries no data, so the line is formatted here rather than through sdoLine.
  Ostrel_SdoReply(requestSlot, kWriteConfirmation, index, subIndex, 0, nullptr);
  CString line;
  line.Format("SDO Write %04X-%02X: OK", static_cast<unsigned>(index), static_cast<unsigned>(subIndex));
  SetPendingLine(line);
}

void OutputPdoIsr() {
  std::uint8_t requestSlot = 0;
  std::uint16_t cobId = 0;
  std::uint8_t length = 0;
  std::uint8_t data[OSTREL_PDO_MAX] = {};
  if (Ostrel_OutputPdoGet(&requestSlot, &cobId, &length, data) != OSTREL_OK) return;
  const console::ConsoleState& state = console::console();
  // Only the module's receive PDO 1 with at least two bytes is taken. A one-byte frame, or COB-ID
  // 0x202 under master ID 1, is dropped with no line.
  if (cobId != 0x200 + state.nodeId || length < 2) return;
  // Bytes are taken least significant first, so 01 80 becomes 0x8001. Bytes 2 and 3 land in bits
  // 16..31, which plovan_WriteDO ignores.
  const std::uint32_t word = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
                             std::uint32_t{data[3]} << 24;
  plovan_WriteDO(state.port, kDoSlot, kChannels, word);
  CString line;
  line.Format("PDO %03X Output:", static_cast<unsigned>(cobId));
  // A length beyond the buffer is the library's fault: the line shows the buffer, no more.
  for (const std::uint8_t byte : std::span(data, length < OSTREL_PDO_MAX ? length : OSTREL_PDO_MAX))
    line.Format("%s %02X", line.GetString(), static_cast<unsigned>(byte));
  SetPendingLine(line);
}

void RemotePdoIsr() {
  std::uint8_t requestSlot = 0;
  std::uint16_t cobId = 0;
  if (Ostrel_RemotePdoGet(&requestSlot, &cobId) != OSTREL_OK) return;
  // This handler makes no library call to answer. It only reads the inputs and reports them, low
  // byte first, so inputs 0x1234 give "34 12".
  if (cobId != 0x180 + console::console().nodeId) return;
  const std::uint32_t inputs = readInputs();
  CString line;
  line.Format("PDO %03X Remote: %02X %02X", static_cast<unsigned>(cobId), static_cast<unsigned>(inputs & 0xFF),
              static_cast<unsigned>((inputs >> 8) & 0xFF));
  SetPendingLine(line);
}

}  // namespace ostrel::ioresponder
