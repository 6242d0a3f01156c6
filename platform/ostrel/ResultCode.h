#pragma once
// The library's result codes: one table, documented in ostrel(3) (docs/man/ostrel.3). Values are
// part of the library's interface (programs show them to operators), so they never change meaning;
// each takes its value from the C name programs compare with, so the two cannot drift apart.

#include <cstdint>

#include "ostrel/Ostrel.h"

namespace ostrel::library {

enum class ResultCode : std::uint16_t {
  Ok = OSTREL_OK,
  InvalidSlot = OSTREL_INVALID_SLOT,
  InvalidPort = OSTREL_INVALID_PORT,
  InvalidBitRate = OSTREL_INVALID_BIT_RATE,
  InvalidNode = OSTREL_INVALID_NODE,
  InvalidCobId = OSTREL_INVALID_COB_ID,
  InvalidLength = OSTREL_INVALID_LENGTH,
  InvalidArgument = OSTREL_INVALID_ARGUMENT,
  NotStarted = OSTREL_NOT_STARTED,
  AlreadyStarted = OSTREL_ALREADY_STARTED,
  NodeNotAdded = OSTREL_NODE_NOT_ADDED,
  NodeAlreadyAdded = OSTREL_NODE_ALREADY_ADDED,
  NodeNotAnswering = OSTREL_NODE_NOT_ANSWERING,
  TableFull = OSTREL_TABLE_FULL,
  ListenOnly = OSTREL_LISTEN_ONLY,
  NothingReceived = OSTREL_NOTHING_RECEIVED,
  EdsMissing = OSTREL_EDS_MISSING,
  EdsInvalid = OSTREL_EDS_INVALID,
  SdoTimeout = OSTREL_SDO_TIMEOUT,
  BusUnavailable = OSTREL_BUS_UNAVAILABLE,
  NoRequest = OSTREL_NO_REQUEST,
  TooLarge = OSTREL_TOO_LARGE,
  NoAnswer = OSTREL_NO_ANSWER,
  NotADevice = OSTREL_NOT_A_DEVICE,
  InHandler = OSTREL_IN_HANDLER,
  SdoAborted = OSTREL_SDO_ABORTED,
  NodeStateUnknown = OSTREL_NODE_STATE_UNKNOWN,
  NodeLost = OSTREL_NODE_LOST,
  OutOfResources = OSTREL_OUT_OF_RESOURCES,
};

constexpr std::uint16_t toCode(ResultCode r) { return static_cast<std::uint16_t>(r); }

}  // namespace ostrel::library
