#ifndef PLOVAN_SDK_H
#define PLOVAN_SDK_H
/* The controller SDK: the controller's ports (its internal port to the CANopen module and the serial
 * ports COM1..COM4) and its digital I/O modules, a DO module in I/O slot 1 and a DI module in I/O
 * slot 2, 16 channels each. libostrel exports it: take it from there, so that the handles a program
 * opens are the ones Ostrel_MasterInit checks. The reference manual is ostrel(3).
 * Every function may be called from any thread (also from the master library's handlers) and returns
 * at once; the controller is one per process. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a port of the controller and returns its handle, a number above 0 that is never handed out
 * again once closed (so a stale handle stays refused). configuration "" is the internal port to the
 * CANopen module, the one Ostrel_MasterInit takes; "COMn:,baud,parity,data,stop" is serial port n
 * (1..4), exactly those five fields without spaces: baud 1200, 2400, 4800, 9600, 14400, 19200,
 * 38400, 57600, 115200, 230400, 460800 or 921600; parity N, E, O, M or S; 5..8 data bits; 1 or 2
 * stop bits (for example "COM1:,115200,N,8,1"). Each port is open once at a time in the process.
 * The ports are the controller's own: no device file of the system is opened.
 * Returns -1 for NULL, a malformed configuration, a port the controller lacks, or one already open. */
int32_t uart_Open(const char* configuration);

/* Closes the port: 0, or -1 for a handle that is not open. Slots of the master library started
 * through it keep running. */
int32_t uart_Close(int32_t handle);

/* Results of the I/O calls, checked in this order. */
#define PLOVAN_OK           0
#define PLOVAN_BAD_HANDLE   (-1) /* not an open port */
#define PLOVAN_BAD_SLOT     (-2) /* no module of that kind in the I/O slot */
#define PLOVAN_BAD_CHANNELS (-3) /* channel count other than the module's 16 */
#define PLOVAN_BAD_POINTER  (-4) /* value is NULL */

/* The digital I/O, through any open port (handle), with ioSlot the module's I/O slot and channels 16;
 * in value, bit i is channel i (bits 16..31 are 0, or ignored when writing).
 * plovan_ReadDI reads the DI module (ioSlot 2). Its inputs are simulated so that a person sees them
 * change: a lamp test moves one bit over bits 0..7 every 250 ms, and bits 8..15 count seconds. While
 * the master library answers a remote request for the module's transmit PDO 1 with the inputs,
 * plovan_ReadDI in that request's handler reads the very inputs the answer carries.
 * plovan_ReadDO reads back the DO module's outputs (ioSlot 1): those last written, 0 at first.
 * plovan_WriteDO sets them. The outputs are the controller's own: they reach no CAN node.
 * Results: PLOVAN_OK, PLOVAN_BAD_HANDLE, PLOVAN_BAD_SLOT, PLOVAN_BAD_CHANNELS, and for the two
 * reads PLOVAN_BAD_POINTER. */
int32_t plovan_ReadDI(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t* value);
int32_t plovan_ReadDO(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t* value);
int32_t plovan_WriteDO(int32_t handle, uint8_t ioSlot, uint8_t channels, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
