#ifndef OSTREL_H
#define OSTREL_H
/* The Ostrel master library: a CANopen master (and, optionally, device) per module slot 0..7.
 *
 * Every operation returns a 16-bit result code, OSTREL_OK (0) on success; the codes are named below
 * and docs/library.md says when each is returned.
 * Calls are synchronous and safe from any thread: out-values are written before the call
 * returns, and caller buffers are used only during the call. A buffer's size is not passed: the
 * library writes at most the sizes given here and refuses larger data with a code.
 *
 * Handlers given to the install operations run on the slot's engine thread; inside them the
 * fetch and answer operations deliver and answer the request being handled. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OSTREL_SDO_READ_MAX       52u /* bytes an Ostrel_SdoRead writes at most */
#define OSTREL_SDO_REPLY_MAX      20u /* bytes an Ostrel_SdoWrite reply holds at most */
#define OSTREL_PDO_MAX            8u  /* PDO and EMCY data bytes */
#define OSTREL_PDO_IDS_MAX        10u /* COB-IDs an Rx/TxPdoIdsGet writes at most */
#define OSTREL_SYNC_TABLE         5u  /* entries of the SYNC producer table */
#define OSTREL_SDO_WRITE_DATA_MAX 4u

/* The result codes. Plain int macros rather than an enum: the operations return uint16_t, so a
 * debugger shows the number either way, and a macro works in #if and compares exactly as the bare
 * number it names. The values never change meaning. */
#define OSTREL_OK                 0
#define OSTREL_INVALID_SLOT       1 /* slot above 7 */
#define OSTREL_INVALID_PORT       2 /* not a handle uart_Open returned, or closed since */
#define OSTREL_INVALID_BIT_RATE   3 /* bit-rate index above 7 */
#define OSTREL_INVALID_NODE       4 /* node ID 0 or above 127 */
#define OSTREL_INVALID_COB_ID     5 /* above 0x7FF, or kept for another service */
#define OSTREL_INVALID_LENGTH     6 /* data length outside what the operation takes */
#define OSTREL_INVALID_ARGUMENT   7 /* mode byte not 1, unknown kind or direction, null pointer */
#define OSTREL_NOT_STARTED        8 /* the slot's master is not running */
#define OSTREL_ALREADY_STARTED    9
#define OSTREL_NODE_NOT_ADDED     10
#define OSTREL_NODE_ALREADY_ADDED 11
#define OSTREL_NODE_NOT_ANSWERING 12 /* no answer to the SDO read of 0x1000 within the response time */
#define OSTREL_TABLE_FULL         13 /* the SYNC producer table */
#define OSTREL_LISTEN_ONLY        14 /* the slot is in listen mode and this would transmit */
#define OSTREL_NOTHING_RECEIVED   15 /* PdoRead / EmcyRead: nothing received yet */
#define OSTREL_EDS_MISSING        16 /* the EDS file cannot be opened or read */
#define OSTREL_EDS_INVALID        17 /* not a valid EDS file */
#define OSTREL_SDO_TIMEOUT        18 /* the node did not answer in time (an abort was sent) */
#define OSTREL_BUS_UNAVAILABLE    19 /* the slot's bus could not be opened or is off */
#define OSTREL_NO_REQUEST         20 /* fetch or answer outside the handler of a pending request */
#define OSTREL_TOO_LARGE          21 /* the data would not fit the caller's buffer (transfer aborted) */
#define OSTREL_NO_ANSWER          22 /* PdoRemote: no answer within the response time */
#define OSTREL_NOT_A_DEVICE       23 /* device operation on a slot started without its own node ID */
#define OSTREL_IN_HANDLER         24 /* not allowed inside a handler (it would wait for itself) */
#define OSTREL_SDO_ABORTED        25 /* the transfer was aborted; the data hold the abort code */
#define OSTREL_NODE_STATE_UNKNOWN 26 /* nothing heard from the node yet */
#define OSTREL_NODE_LOST          27 /* its heartbeat or guarding answers stopped */
#define OSTREL_OUT_OF_RESOURCES   28 /* memory or a thread could not be had */

typedef void (*OstrelHandler)(void);

/* Ordinal 2: slow-rate tuning of a running slot: the SDO timeout and the node supervision time,
 * both in ms (callers at 10 kbit/s pass 3000 and 2816). */
uint16_t Ostrel_SlowRateTune(uint8_t slot, uint16_t sdoTimeout_ms, uint16_t supervisionTime_ms);
/* Ordinal 3: starts the slot's master at the bit rate of the index (0 = 10 kbit/s .. 7 = 1 Mbit/s)
 * through the port uart_Open returned; a non-zero ownNodeId also makes the module a device. */
uint16_t Ostrel_MasterInit(uint8_t slot, int32_t port, uint8_t ownNodeId, uint8_t bitRateIndex, uint8_t mode);
/* Ordinal 4 */
uint16_t Ostrel_MasterShutdown(uint8_t slot);
/* Ordinal 6: on != 0: from now on the slot transmits nothing. */
uint16_t Ostrel_ListenModeSet(uint8_t slot, uint8_t on, uint8_t mode);
/* Ordinal 9: adds a node with the PDOs its EDS file describes ($NODEID resolved). */
uint16_t Ostrel_NodeAddWithEds(uint8_t slot, uint8_t nodeId, const char* edsPath, uint16_t nodeValue,
                               uint16_t responseUnit_ms, uint8_t mode);
/* Ordinal 10: kind 1 adds an answering node actively, kind 2 passively (nothing transmitted). The
 * node must answer within responseUnit_ms * (1 + nodeValue). */
uint16_t Ostrel_NodeAdd(uint8_t slot, uint8_t nodeId, uint8_t kind, uint16_t nodeValue, uint16_t responseUnit_ms,
                        uint8_t mode);
/* Ordinal 11 */
uint16_t Ostrel_NodeRemove(uint8_t slot, uint8_t nodeId, uint8_t mode);
/* Ordinal 15: the NMT state heard from the node (0 boot-up, 4, 5, 127). */
uint16_t Ostrel_NodeStateGet(uint8_t slot, uint8_t nodeId, uint8_t* state, uint8_t mode);
/* Ordinal 18: SDO upload of at most OSTREL_SDO_READ_MAX bytes. On OSTREL_SDO_ABORTED the data are
 * the 4 abort-code bytes, least significant first. */
uint16_t Ostrel_SdoRead(uint8_t slot, uint8_t nodeId, uint16_t index, uint8_t sub, uint32_t* length, uint8_t* data,
                        uint8_t mode);
/* Ordinal 20: SDO download of 1..4 bytes. The reply holds nothing on success and the 4 abort-code
 * bytes on OSTREL_SDO_ABORTED. */
uint16_t Ostrel_SdoWrite(uint8_t slot, uint8_t nodeId, uint16_t index, uint8_t sub, uint8_t length, const uint8_t* data,
                         uint16_t* replyLength, uint8_t* reply, uint8_t mode);
/* Ordinal 21: answers the SDO request being handled with an abort. */
uint16_t Ostrel_SdoAbortSend(uint8_t requestSlot, uint8_t nodeId, uint16_t index, uint8_t sub, uint32_t abortCode,
                             uint8_t mode);
/* Ordinal 22: sends a PDO of 0..8 bytes; flags must be 0. */
uint16_t Ostrel_PdoWrite(uint8_t slot, uint16_t cobId, uint8_t flags, uint8_t length, const uint8_t* data,
                         uint8_t mode);
/* Ordinal 23: requests the PDO by RTR and waits for its answer. */
uint16_t Ostrel_PdoRemote(uint8_t slot, uint16_t cobId, uint8_t* length, uint8_t* data, uint8_t mode);
/* Ordinal 25: the last data held for a PDO; ready = 1 when new since the last read.
 * OSTREL_NOTHING_RECEIVED: nothing received yet. */
uint16_t Ostrel_PdoRead(uint8_t slot, uint16_t cobId, uint8_t* ready, uint8_t* length, uint8_t* data, uint8_t mode);
/* Ordinals 27, 28: the node's receive / transmit PDO COB-IDs, at most OSTREL_PDO_IDS_MAX. */
uint16_t Ostrel_RxPdoIdsGet(uint8_t slot, uint8_t nodeId, uint8_t* count, uint16_t* cobIds, uint8_t mode);
uint16_t Ostrel_TxPdoIdsGet(uint8_t slot, uint8_t nodeId, uint8_t* count, uint16_t* cobIds, uint8_t mode);
/* Ordinal 34: declares a PDO of a node (or of the module itself, when nodeId is its own):
 * direction 0 receive / 1 transmit, pdoNumber 1..512, CiA 301 transmission type, the event time
 * in ms (0 = none), and entryCount mapping entries (index << 16 | sub << 8 | bits). */
uint16_t Ostrel_PdoInstall(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t direction, uint16_t pdoNumber,
                           uint8_t transmissionType, uint16_t eventTime_ms, uint8_t entryCount, const uint32_t* entries,
                           uint8_t mode);
/* Ordinals 39, 41: the node's SYNC COB-ID (object 0x1005). */
uint16_t Ostrel_SyncIdChange(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t mode);
uint16_t Ostrel_SyncIdGet(uint8_t slot, uint8_t nodeId, uint16_t* cobId, uint8_t mode);
/* Ordinal 42: a cyclic SYNC producer: period in ms, count transmissions (0 = until shutdown). */
uint16_t Ostrel_SyncSend(uint8_t slot, uint16_t cobId, uint16_t period_ms, uint16_t count, uint8_t mode);
/* Ordinal 43: the producer table; remaining counts; unused entries have COB-ID 0. */
uint16_t Ostrel_SyncListGet(uint8_t slot, uint16_t* cobIds, uint16_t* periods_ms, uint32_t* remaining, uint8_t mode);
/* Ordinals 45, 46: the COB-ID of the node's EMCY messages (0: none). */
uint16_t Ostrel_EmcyIdSet(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t mode);
uint16_t Ostrel_EmcyIdGet(uint8_t slot, uint8_t nodeId, uint16_t* cobId, uint8_t mode);
/* Ordinal 47: the node's last EMCY (8 bytes) and how many arrived since the previous read
 * (saturating at 255). OSTREL_NOTHING_RECEIVED: none received yet. */
uint16_t Ostrel_EmcyRead(uint8_t slot, uint8_t nodeId, uint8_t* arrivedSinceLastRead, uint8_t* data, uint8_t mode);
/* Ordinals 57, 59, 61, 63: handlers of the module as a device. */
uint16_t Ostrel_SdoReadIsrInstall(uint8_t slot, OstrelHandler handler);
uint16_t Ostrel_SdoWriteIsrInstall(uint8_t slot, OstrelHandler handler);
uint16_t Ostrel_OutputPdoIsrInstall(uint8_t slot, OstrelHandler handler);
uint16_t Ostrel_RemotePdoIsrInstall(uint8_t slot, OstrelHandler handler);
/* Ordinals 65, 66, 68, 69: the request being handled (only inside its handler). */
uint16_t Ostrel_SdoReadRequestGet(uint8_t* requestSlot, uint16_t* index, uint8_t* sub);
uint16_t Ostrel_SdoWriteRequestGet(uint8_t* requestSlot, uint16_t* index, uint8_t* sub, uint8_t* length, uint8_t* data);
uint16_t Ostrel_RemotePdoGet(uint8_t* requestSlot, uint16_t* cobId);
uint16_t Ostrel_OutputPdoGet(uint8_t* requestSlot, uint16_t* cobId, uint8_t* length, uint8_t* data);
/* Ordinal 67: kind 0 answers a read with length bytes (1..OSTREL_SDO_READ_MAX), kind 1 confirms a write. */
uint16_t Ostrel_SdoReply(uint8_t requestSlot, uint8_t kind, uint16_t index, uint8_t sub, uint8_t length,
                         const uint8_t* data);

/* Binds the slot to a bus for its next Ostrel_MasterInit, as a program's --slot N=binding does:
 * "sim", "sim:untimed", a Qt CAN device "plugin:interface" (e.g. "socketcan:can0") or a recorded
 * trace to play, "replay:file[,speed=X]". It takes precedence over OSTREL_SLOT<N> and the
 * slots.conf files (docs/library.md); NULL forgets it. */
uint16_t Ostrel_SlotBind(uint8_t slot, const char* binding);

/* The bus the slot's next Ostrel_MasterInit takes and who bound it, as "binding (source)" (e.g.
 * "socketcan:can0 (--slot)", "sim (default)", "virtualcan:can1 (/etc/ostrel/slots.conf:3)"),
 * or "no bus: reason" when its source is malformed; NUL-terminated and cut to fit size bytes. */
uint16_t Ostrel_SlotBindingText(uint8_t slot, char* buffer, uint32_t size);

/* Why the slot's last failed call failed, as "N: reason" (e.g. "19: slot 0 has no bus (bound by
 * --slot): nosuchplugin:can0: no Qt CAN plugin ..."), NUL-terminated and cut to fit size bytes;
 * empty while no call on the slot has failed. The reason is also said on standard error. */
uint16_t Ostrel_LastErrorText(uint8_t slot, char* buffer, uint32_t size);

/* The export table: each operation under its ordinal, as programs bound by ordinal find them. */
typedef struct {
  uint16_t ordinal;
  const char* name;
  void (*function)(void); /* cast to the operation's own type before calling */
} OstrelExport;
extern const OstrelExport Ostrel_Exports[];
extern const uint16_t Ostrel_ExportCount;
/* The operation exported under ordinal, or 0. */
void (*Ostrel_ByOrdinal(uint16_t ordinal))(void);

#ifdef __cplusplus
}
#endif

#endif
