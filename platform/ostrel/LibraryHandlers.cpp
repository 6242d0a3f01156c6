// The C operations installing the handlers of the module as a device.
#include "ostrel/Ostrel.h"
#include "platform/ostrel/Operation.h"

using namespace ostrel::library;

namespace {

// A null handler removes the installed one.
uint16_t install(uint8_t slot, RequestKind kind, OstrelHandler handler) {
  return onSlot(slot, {}, [&](RunningSlot& s) {
    if (!s.isDevice()) return ResultCode::NotADevice;
    s.handlers().install(kind, handler);
    return ResultCode::Ok;
  });
}

}  // namespace

extern "C" {

uint16_t Ostrel_SdoReadIsrInstall(uint8_t slot, OstrelHandler handler) {
  return install(slot, RequestKind::SdoRead, handler);
}

uint16_t Ostrel_SdoWriteIsrInstall(uint8_t slot, OstrelHandler handler) {
  return install(slot, RequestKind::SdoWrite, handler);
}

uint16_t Ostrel_OutputPdoIsrInstall(uint8_t slot, OstrelHandler handler) {
  return install(slot, RequestKind::OutputPdo, handler);
}

uint16_t Ostrel_RemotePdoIsrInstall(uint8_t slot, OstrelHandler handler) {
  return install(slot, RequestKind::RemotePdo, handler);
}

}  // extern "C"
