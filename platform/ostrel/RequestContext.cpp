#include "platform/ostrel/RequestContext.h"

namespace ostrel::library {

namespace {

thread_local CurrentRequest* current = nullptr;
thread_local std::uint8_t handlingSlots = 0;  // bit n: a handler of slot n runs on this thread

}  // namespace

CurrentRequest* currentRequest() { return current; }

bool inHandlerOf(std::uint8_t slot) { return slot < 8 && (handlingSlots & (1U << slot)) != 0; }

RequestScope::RequestScope(CurrentRequest& request) : previous_(current), previousSlots_(handlingSlots) {
  current = &request;
  handlingSlots = static_cast<std::uint8_t>(handlingSlots | (1U << request.slot));
}

RequestScope::~RequestScope() {
  current = previous_;
  handlingSlots = previousSlots_;
}

}  // namespace ostrel::library
