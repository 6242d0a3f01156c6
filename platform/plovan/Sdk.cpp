// The SDK's C functions over the process's controller.
#include "ostrel/PlovanSDK.h"
#include "platform/plovan/Controller.h"

using ostrel::plovan::Controller;

extern "C" {

// Returns a positive handle, or -1 when the port is busy, unknown or null.
int32_t uart_Open(const char* configuration) { return Controller::instance().open(configuration); }

// Converts the controller's result: 0 when the handle was open and is now closed, -1 otherwise,
// including a second close.
int32_t uart_Close(int32_t handle) { return Controller::instance().close(handle) ? 0 : -1; }

// The status code comes back unchanged from the controller.
int32_t plovan_ReadDI(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t* value) {
  return Controller::instance().readDI(handle, ioSlot, channels, value);
}

int32_t plovan_ReadDO(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t* value) {
  return Controller::instance().readDO(handle, ioSlot, channels, value);
}

int32_t plovan_WriteDO(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t value) {
  return Controller::instance().writeDO(handle, ioSlot, channels, value);
}
}
