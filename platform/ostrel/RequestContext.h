#pragma once
// The request a C handler is handling on this thread. Handlers run on their slot's engine
// context: operations they call run there directly, without the slot's lock, and the fetch and
// answer operations find their request here.

#include <cstdint>
#include <span>

#include "platform/ostrel/DeviceSide.h"

namespace ostrel::library {

enum class RequestKind : std::uint8_t { SdoRead, SdoWrite, OutputPdo, RemotePdo };

struct CurrentRequest {
  std::uint8_t slot = 0;
  std::uint8_t ownNodeId = 0;
  RequestKind kind = RequestKind::SdoRead;
  SdoRequest* sdo = nullptr;             // SdoRead, SdoWrite
  std::uint16_t cobId = 0;               // OutputPdo, RemotePdo
  std::span<const std::uint8_t> data{};  // OutputPdo
};

// The innermost request handled on this thread; nullptr outside handlers.
CurrentRequest* currentRequest();
// True while this thread runs a handler of the slot, also with another slot's handler nested
// inside it (a handler calling a waiting operation of another slot in virtual time).
bool inHandlerOf(std::uint8_t slot);

// Makes a request current for the duration of its handler's call.
class RequestScope {
 public:
  explicit RequestScope(CurrentRequest& request);
  ~RequestScope();
  RequestScope(const RequestScope&) = delete;
  RequestScope& operator=(const RequestScope&) = delete;

 private:
  CurrentRequest* previous_;
  std::uint8_t previousSlots_;
};

}  // namespace ostrel::library
