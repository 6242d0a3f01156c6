#ifndef PLOVAN_SDK_H
#define PLOVAN_SDK_H
/* The controller SDK: the serial port to the CANopen module and the controller's digital I/O
 * modules (DO in I/O slot 1, DI in I/O slot 2, 16 channels each). Safe from any thread. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a port: "" is the controller's internal port to the module; "COMn:,baud,parity,data,stop"
 * (for example "COM1:,115200,N,8,1") a serial port. -1 for a malformed, unknown or busy port. */
int32_t uart_Open(const char* configuration);
/* 0, or -1 for a handle that is not open. */
int32_t uart_Close(int32_t handle);

/* Results of the I/O calls. */
#define PLOVAN_OK           0
#define PLOVAN_BAD_HANDLE   (-1) /* not an open port */
#define PLOVAN_BAD_SLOT     (-2) /* no module of that kind in the I/O slot */
#define PLOVAN_BAD_CHANNELS (-3) /* channel count other than the module's 16 */
#define PLOVAN_BAD_POINTER  (-4)

/* Bit i is channel i. */
int32_t plovan_ReadDI(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t* value);
int32_t plovan_ReadDO(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t* value);
int32_t plovan_WriteDO(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
