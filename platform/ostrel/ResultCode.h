#pragma once
// The library's result codes: one table, documented in docs/library.md. Values are part of the
// library's interface (programs show them to operators), so they never change meaning.

#include <cstdint>

namespace ostrel::library {

enum class ResultCode : std::uint16_t {
  Ok = 0,
  InvalidSlot = 1,            // slot above 7
  InvalidPort = 2,            // not a handle uart_Open returned, or closed since
  InvalidBitRate = 3,         // bit-rate index above 7
  InvalidNode = 4,            // node ID 0 or above 127
  InvalidCobId = 5,           // above 0x7FF, or reserved for another service
  InvalidLength = 6,          // data length outside what the operation takes
  InvalidArgument = 7,        // mode byte not 1, unknown kind or direction, null pointer
  NotStarted = 8,             // the slot's master is not running
  AlreadyStarted = 9,
  NodeNotAdded = 10,
  NodeAlreadyAdded = 11,
  NodeNotAnswering = 12,      // no answer to the SDO read of 0x1000 within the response time
  TableFull = 13,             // SYNC table (5), PDOs of a node, or the slot's PDO store
  ListenOnly = 14,            // the slot is in listen mode and this would transmit
  NothingReceived = 15,       // PdoRead / EmcyRead: nothing received yet for that COB-ID / node
  EdsMissing = 16,            // the EDS file cannot be opened or read
  EdsInvalid = 17,            // not a valid EDS file
  SdoTimeout = 18,            // the node did not answer in time (an abort was sent)
  BusUnavailable = 19,        // the slot's bus could not be opened or is off
  NoRequest = 20,             // fetch or answer outside the handler of a pending request
  TooLarge = 21,              // the data would not fit the caller's buffer (transfer aborted)
  NoAnswer = 22,              // PdoRemote: no answer within the response time
  NotADevice = 23,            // device operation on a slot started without its own node ID
  InHandler = 24,             // operation not allowed inside a handler (it would wait for itself)
  SdoAborted = 25,            // the transfer was aborted; the data hold the abort code
  NodeStateUnknown = 26,      // nothing heard from the node yet
  NodeLost = 27,              // its heartbeat or guarding answers stopped
  OutOfResources = 28,        // memory or a thread could not be had; the operation may be incomplete
};

constexpr std::uint16_t toCode(ResultCode r) { return static_cast<std::uint16_t>(r); }

}  // namespace ostrel::library
