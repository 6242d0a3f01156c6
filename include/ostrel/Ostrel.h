#ifndef OSTREL_H
#define OSTREL_H
/* The Ostrel master library: a CANopen master (CiA 301) on each of the module's slots 0..7, each
 * slot a CAN bus of its own; on a slot started with a node ID of its own, the module is also a
 * CANopen device whose requests go to handlers of the program. Link with -lostrel (pkg-config
 * ostrel). The reference manual is ostrel(3): "man 3 ostrel".
 *
 * Results. Every operation returns a 16-bit result code, OSTREL_OK (0) on success. Arguments are
 * checked first, and the first check that fails gives the result; a call refused for an argument,
 * or because its slot does not run, changes nothing and writes nothing.
 * Out-values are written on OSTREL_OK, and otherwise only where an operation says so.
 * Besides the codes listed with it, an operation on a slot can return "the slot codes":
 *   OSTREL_INVALID_SLOT      slot above 7;
 *   OSTREL_INVALID_ARGUMENT  its mode byte (the last argument, where it has one) is not 1, or a
 *                            pointer it needs is NULL;
 *   OSTREL_NOT_STARTED       the slot's master is not running (after the arguments passed);
 *   OSTREL_IN_HANDLER        called from a handler of another slot (see "Handlers" below);
 *   OSTREL_OUT_OF_RESOURCES  memory or a thread could not be had.
 * Every failure on a slot is kept with its reason for Ostrel_LastErrorText.
 *
 * Threads. Every operation may be called from any thread, and calls on one slot run side by side.
 * A started slot's master runs on an engine thread of its own, which owns all protocol state:
 *  - the reads of what the slot holds (NodeStateGet, EmcyIdGet, EmcyRead, RxPdoIdsGet, TxPdoIdsGet,
 *    PdoRead) take it under a lock and return at once;
 *  - SlowRateTune, ListenModeSet, NodeRemove, PdoWrite, PdoInstall, SyncSend, SyncListGet and
 *    EmcyIdSet hand their work to the engine thread and return once it has done it, without waiting
 *    for the network (but behind a handler that is running on that thread);
 *  - NodeAdd, NodeAddWithEds, SdoRead, SdoWrite, PdoRemote, SyncIdGet and SyncIdChange wait for the
 *    network, each bounded by its own timeout (below);
 *  - MasterInit and MasterShutdown wait for the calls in progress on their slot and keep others
 *    out while they run.
 *
 * Timeouts, per slot (Ostrel_SlowRateTune sets them): the SDO timeout, 1000 ms by default, and the
 * supervision time, 1500 ms by default. A waiting call counts its SDO timeout from the moment it is
 * made: calls for one node's SDO server take turns, and one whose time is up while it waits for its
 * turn ends with OSTREL_SDO_TIMEOUT without a frame sent. Once the node has answered, each further
 * segment of a transfer has the whole SDO timeout again. A waiting call whose engine thread stops
 * answering (not expected) gives up after ten minutes with OSTREL_BUS_UNAVAILABLE.
 *
 * Buffers. A buffer's size is not passed: each operation names the size its buffers must have (the
 * OSTREL_*_MAX constants), writes at most that, and refuses larger data with a code. The library
 * keeps no pointer to the caller's data beyond the call (a handler it keeps until removed).
 *
 * Ordinals. Programs that bind the library by ordinal find each operation under the ordinal noted
 * last in its description (Ostrel_ByOrdinal). */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The sizes of the callers' buffers. */
#define OSTREL_SDO_READ_MAX       52u /* Ostrel_SdoRead's data; the longest answer Ostrel_SdoReply gives */
#define OSTREL_SDO_REPLY_MAX      20u /* Ostrel_SdoWrite's reply (of which at most 4 bytes are written) */
#define OSTREL_PDO_MAX            8u  /* PDO and EMCY data */
#define OSTREL_PDO_IDS_MAX        10u /* the COB-ID array of Ostrel_RxPdoIdsGet and Ostrel_TxPdoIdsGet */
#define OSTREL_SYNC_TABLE         5u  /* each array of Ostrel_SyncListGet; the SYNC producers of a slot */
#define OSTREL_SDO_WRITE_DATA_MAX 4u  /* Ostrel_SdoWrite's data; Ostrel_SdoWriteRequestGet's data buffer */

/* The result codes. Plain int macros rather than an enum: the operations return uint16_t, so a
 * debugger shows the number either way, and a macro works in #if and compares exactly as the bare
 * number it names. The values never change meaning; ostrel(3) says which operation returns each,
 * and when. */
#define OSTREL_OK                 0
#define OSTREL_INVALID_SLOT       1 /* slot above 7 */
#define OSTREL_INVALID_PORT       2 /* not a handle uart_Open returned, or closed since */
#define OSTREL_INVALID_BIT_RATE   3 /* bit-rate index above 7 */
#define OSTREL_INVALID_NODE       4 /* node ID 0 or above 127; for SdoAbortSend, not the slot's own */
#define OSTREL_INVALID_COB_ID     5 /* above 0x7FF, or kept for another service */
#define OSTREL_INVALID_LENGTH     6 /* data length outside what the operation takes */
#define OSTREL_INVALID_ARGUMENT   7 /* mode byte not 1, a NULL pointer, or a value the operation refuses */
#define OSTREL_NOT_STARTED        8 /* the slot's master is not running */
#define OSTREL_ALREADY_STARTED    9 /* MasterInit of a running slot */
#define OSTREL_NODE_NOT_ADDED     10
#define OSTREL_NODE_ALREADY_ADDED 11
#define OSTREL_NODE_NOT_ANSWERING 12 /* no answer to the SDO read of 0x1000 within the response time */
#define OSTREL_TABLE_FULL         13 /* the SYNC producer table */
#define OSTREL_LISTEN_ONLY        14 /* the slot is in listen mode and this would transmit */
#define OSTREL_NOTHING_RECEIVED   15 /* PdoRead / EmcyRead: nothing received yet */
#define OSTREL_EDS_MISSING        16 /* the EDS file cannot be opened or read */
#define OSTREL_EDS_INVALID        17 /* not a valid EDS file */
#define OSTREL_SDO_TIMEOUT        18 /* the node did not answer within the SDO timeout */
#define OSTREL_BUS_UNAVAILABLE    19 /* the slot's bus could not be opened, or its engine stopped answering */
#define OSTREL_NO_REQUEST         20 /* fetch or answer outside the handler of a pending request */
#define OSTREL_TOO_LARGE          21 /* the data would not fit the caller's buffer (transfer aborted) */
#define OSTREL_NO_ANSWER          22 /* PdoRemote: no answer within the SDO timeout */
#define OSTREL_NOT_A_DEVICE       23 /* handler installed on a slot started without its own node ID */
#define OSTREL_IN_HANDLER         24 /* not allowed inside a handler (it would wait for itself) */
#define OSTREL_SDO_ABORTED        25 /* the transfer was aborted; the data hold the abort code */
#define OSTREL_NODE_STATE_UNKNOWN 26 /* nothing heard from the node yet */
#define OSTREL_NODE_LOST          27 /* its heartbeat or guarding answers stopped */
#define OSTREL_OUT_OF_RESOURCES   28 /* memory or a thread could not be had */

/* A handler of the module as a device (see "Handlers" below). */
typedef void (*OstrelHandler)(void);

/* ---- Slots ---------------------------------------------------------------------------------- */

/* Starts the slot's master on the slot's bus (Ostrel_SlotBind) at the bit rate of bitRateIndex:
 * 0 = 10, 1 = 20, 2 = 50, 3 = 125, 4 = 250, 5 = 500, 6 = 800, 7 = 1000 kbit/s. port is a handle
 * uart_Open returned and that is still open (the internal port, uart_Open(""), is the one meant;
 * any open handle is taken). ownNodeId 0 makes a master only; 1..127 also makes the module a
 * CANopen device under that node ID: it sends its boot-up, goes Operational by itself, answers NMT
 * commands and node guarding, and passes SDO requests and its own PDOs (Ostrel_PdoInstall) to the
 * handlers. The slot starts with the default timeouts, no nodes, no SYNC producers, no handlers and
 * not listening. mode must be 1. It makes no Qt application object: a Qt program makes its own,
 * before or after this call.
 * Blocks until the bus is open and the engine thread runs (or has failed).
 * Results: OSTREL_INVALID_SLOT, OSTREL_INVALID_ARGUMENT (mode), OSTREL_INVALID_BIT_RATE,
 * OSTREL_INVALID_NODE (ownNodeId above 127), OSTREL_INVALID_PORT, OSTREL_IN_HANDLER (called from
 * any handler), OSTREL_ALREADY_STARTED, OSTREL_BUS_UNAVAILABLE (the binding gives no bus, the bus
 * does not open, or the simulated network's EDS file cannot be read; Ostrel_LastErrorText says
 * why), OSTREL_OUT_OF_RESOURCES. Ordinal 3. */
uint16_t Ostrel_MasterInit(uint8_t slot, int32_t port, uint8_t ownNodeId, uint8_t bitRateIndex, uint8_t mode);

/* Stops the slot: its nodes, SYNC producers, PDO data, handlers and timeouts are forgotten, its
 * engine thread ends, and nothing is sent to the nodes (they stay in their NMT state). Once it
 * returns no handler of the slot runs or will run. A new Ostrel_MasterInit starts afresh; the
 * slot's binding and last error stay, and the port stays open.
 * Blocks until the calls in progress on the slot have ended (a waiting call, up to its timeout).
 * A program that ends without it has its slots stopped at exit, before the library's data go.
 * Results: OSTREL_INVALID_SLOT, OSTREL_IN_HANDLER (called from any handler), OSTREL_NOT_STARTED
 * (the slot does not run: nothing changes), OSTREL_OUT_OF_RESOURCES. Ordinal 4. */
uint16_t Ostrel_MasterShutdown(uint8_t slot);

/* Sets the running slot's SDO timeout and supervision time, both in ms (1..65535; the defaults
 * are 1000 and 1500). Callers at 10 kbit/s, where frames are slow, pass 3000 and 2816. The SDO
 * timeout bounds the SDO calls started from now on (each step of their transfers) and PdoRemote's
 * wait; the supervision time is how long a node added from now on may stay silent unless it sends
 * heartbeats of its own (see Ostrel_NodeAdd). Returns at once.
 * Results: the slot codes; OSTREL_INVALID_ARGUMENT (either time 0). Ordinal 2. */
uint16_t Ostrel_SlowRateTune(uint8_t slot, uint16_t sdoTimeout_ms, uint16_t supervisionTime_ms);

/* on != 0: from now on the slot transmits nothing at all (no NMT, SDO, SYNC, PDO, guarding, nor
 * the device's answers, nor frames queued but not yet begun); what it hears is still followed.
 * Operations that would transmit then return OSTREL_LISTEN_ONLY; nodes are added passively
 * (Ostrel_NodeAdd kind 2). Switching on again is OSTREL_OK. on == 0 cannot end listening (the
 * services it silenced do not resume): it returns OSTREL_INVALID_ARGUMENT on a listening slot and
 * OSTREL_OK on one that never listened; restart the slot to transmit again. On the simulated
 * network, listening starts a simulated plant master that drives the devices. Returns at once.
 * Results: the slot codes; OSTREL_INVALID_ARGUMENT (on == 0 while listening). Ordinal 6. */
uint16_t Ostrel_ListenModeSet(uint8_t slot, uint8_t on, uint8_t mode);

/* Binds the slot to a bus for its next Ostrel_MasterInit, as a program's --slot N=binding does:
 * "sim" (the simulated network, bit-timed), "sim:untimed", a Qt CAN device "plugin:interface"
 * (e.g. "socketcan:can0") or a recorded trace to play, "replay:file[,speed=X]". It takes
 * precedence over OSTREL_SLOT<N> and the slots.conf files; NULL forgets it, "" leaves the slot
 * without a bus. The binding is checked when the slot starts (or by Ostrel_SlotBindingText), not
 * here; a running slot keeps its bus. Returns at once, also inside handlers.
 * Results: OSTREL_INVALID_SLOT. */
uint16_t Ostrel_SlotBind(uint8_t slot, const char* binding);

/* The bus the slot's next Ostrel_MasterInit takes and who bound it, as "binding (source)" (e.g.
 * "socketcan:can0 (--slot)", "sim (default)", "virtualcan:can1 (/etc/ostrel/slots.conf:3)"),
 * or "no bus: reason" when its source is malformed; NUL-terminated and cut to fit size bytes.
 * Reads the environment and the slots.conf files on each call; returns at once otherwise.
 * Results: OSTREL_INVALID_SLOT, OSTREL_INVALID_ARGUMENT (buffer NULL or size 0). */
uint16_t Ostrel_SlotBindingText(uint8_t slot, char* buffer, uint32_t size);

/* Why the slot's last failed call failed, as "N: reason" (e.g. "19: slot 0 has no bus (bound by
 * --slot): nosuchplugin:can0: no Qt CAN plugin ..."), NUL-terminated and cut to fit size bytes;
 * empty while no call on the slot has failed since the process started. A success leaves it as
 * it was; for OSTREL_SDO_ABORTED it names the abort code and its meaning. A reason the library
 * found on the way is also said once on standard error. Returns at once.
 * Results: OSTREL_INVALID_SLOT, OSTREL_INVALID_ARGUMENT (buffer NULL or size 0). */
uint16_t Ostrel_LastErrorText(uint8_t slot, char* buffer, uint32_t size);

/* ---- Nodes ---------------------------------------------------------------------------------- */

/* Adds node nodeId (1..127) to the slot's master. mode must be 1.
 * kind 1, active: the master reads the node's device type (0x1000) and must have an answer (any,
 * an abort included) within responseUnit_ms * (1 + nodeValue), capped at 60 s; the programs pass
 * a unit of 200, so node value 0 gives 200 ms and 4 gives 1 s. It then reads the node's heartbeat
 * time (0x1017): a node that sends heartbeats is counted lost after 1.5 of its periods without
 * one; one that sends none is asked for one every 2/3 of the supervision time (its 0x1017 written)
 * and counted lost after the supervision time without one; one that refuses is guarded (three
 * remote requests within the supervision time) and counted lost after the supervision time
 * without a valid answer. Last it starts the node (NMT Start).
 * kind 2, passive: nothing is sent; the master follows the node's heartbeats (lost after the
 * supervision time without one), PDOs and EMCY. The kind for a listening slot. responseUnit_ms
 * must not be 0, but neither it nor nodeValue is used.
 * A node followed by its heartbeats counts as lost only once one has been heard.
 * Either kind follows the node's four default transmit PDOs (0x180, 0x280, 0x380, 0x480 + node ID)
 * in the PDO store and its EMCY on 0x80 + node ID.
 * Blocks: kind 1 up to the response time and then up to two SDO timeouts; kind 2 returns at once.
 * Results: the slot codes; OSTREL_IN_HANDLER (also inside the slot's own handlers),
 * OSTREL_INVALID_NODE, OSTREL_INVALID_ARGUMENT (kind not 1 or 2, responseUnit_ms 0),
 * OSTREL_LISTEN_ONLY (kind 1 on a listening slot), OSTREL_NODE_ALREADY_ADDED (added, or being
 * added), OSTREL_NODE_NOT_ANSWERING (kind 1: no answer within the response time),
 * OSTREL_NODE_NOT_ADDED (removed while being added), OSTREL_BUS_UNAVAILABLE. Ordinal 10. */
uint16_t Ostrel_NodeAdd(uint8_t slot, uint8_t nodeId, uint8_t kind, uint16_t nodeValue, uint16_t responseUnit_ms,
                        uint8_t mode);

/* As Ostrel_NodeAdd, with the PDOs and EMCY COB-ID that the node's EDS (or DCF) file at edsPath
 * describes, $NODEID read as nodeId: its receive and transmit PDOs with COB-ID bit 31 clear, a
 * CAN-ID a PDO may use and at most 64 mapped bits, and the EMCY COB-ID of object 0x1014 when valid,
 * else 0x80 + node ID. Active (kind 1) unless the slot listens, then passive. The file is read
 * first (up to 4 MiB); why it is refused is said on standard error, with the line. mode must be
 * 1.
 * Blocks as Ostrel_NodeAdd, after reading the file.
 * Results: as Ostrel_NodeAdd; OSTREL_INVALID_ARGUMENT also for edsPath NULL or empty,
 * OSTREL_EDS_MISSING (the file cannot be opened or read), OSTREL_EDS_INVALID (not a valid EDS),
 * OSTREL_LISTEN_ONLY (only when listen mode was switched on during the call). Ordinal 9. */
uint16_t Ostrel_NodeAddWithEds(uint8_t slot, uint8_t nodeId, const char* edsPath, uint16_t nodeValue,
                               uint16_t responseUnit_ms, uint8_t mode);

/* Forgets the node: its supervision, its PDOs and their data, its EMCY. Nothing is sent to it. A
 * node being added is removed too (its add returns OSTREL_NODE_NOT_ADDED). mode must be 1. Returns
 * at once.
 * Results: the slot codes; OSTREL_INVALID_NODE, OSTREL_NODE_NOT_ADDED. Ordinal 11. */
uint16_t Ostrel_NodeRemove(uint8_t slot, uint8_t nodeId, uint8_t mode);

/* *state: the NMT state last heard from the node by heartbeat or guarding: 0 boot-up (its last
 * message was its boot-up), 4 stopped, 5 operational, 127 pre-operational. mode must be 1. Returns
 * at once.
 * Results: the slot codes; OSTREL_INVALID_NODE, OSTREL_NODE_NOT_ADDED (also while its add has not
 * finished), OSTREL_NODE_STATE_UNKNOWN (nothing heard yet), OSTREL_NODE_LOST (its heartbeats or
 * guarding answers stopped; it is back once heard again). Ordinal 15. */
uint16_t Ostrel_NodeStateGet(uint8_t slot, uint8_t nodeId, uint8_t* state, uint8_t mode);

/* ---- SDO (any node ID 1..127, added or not) ------------------------------------------------- */

/* Reads object index, sub-index sub of the node (SDO upload, expedited or segmented) into data, a
 * buffer of OSTREL_SDO_READ_MAX (52) bytes, and its size into *length. mode must be 1.
 * On OSTREL_SDO_ABORTED, data holds the 4 bytes of the abort code, least significant first, and
 * *length is 4; when the transfer fails otherwise *length is 0 and data is not written.
 * Blocks up to the SDO timeout for the node's first answer, and the SDO timeout again for each
 * further segment.
 * Results: the slot codes; OSTREL_IN_HANDLER (also inside the slot's own handlers),
 * OSTREL_INVALID_NODE, OSTREL_LISTEN_ONLY, OSTREL_SDO_TIMEOUT (no answer in time; the master sent
 * abort 0x05040000), OSTREL_SDO_ABORTED (the node aborted, or the master did on an answer it could
 * not take), OSTREL_TOO_LARGE (the object is larger than 52 bytes; the master sent abort
 * 0x05040005), OSTREL_BUS_UNAVAILABLE. Ordinal 18. */
uint16_t Ostrel_SdoRead(uint8_t slot, uint8_t nodeId, uint16_t index, uint8_t sub, uint32_t* length, uint8_t* data,
                        uint8_t mode);

/* Writes length (1..OSTREL_SDO_WRITE_DATA_MAX, 4) bytes of data to object index, sub-index sub of
 * the node (expedited SDO download). reply is a buffer of OSTREL_SDO_REPLY_MAX (20) bytes: on
 * OSTREL_OK *replyLength is 0 and nothing is written; on OSTREL_SDO_ABORTED reply holds the 4 bytes
 * of the abort code, least significant first, and *replyLength is 4; when the transfer fails
 * otherwise *replyLength is 0. mode must be 1.
 * Blocks up to the SDO timeout.
 * Results: the slot codes; OSTREL_IN_HANDLER (also inside the slot's own handlers),
 * OSTREL_INVALID_NODE, OSTREL_INVALID_LENGTH, OSTREL_LISTEN_ONLY, OSTREL_SDO_TIMEOUT,
 * OSTREL_SDO_ABORTED, OSTREL_BUS_UNAVAILABLE. Ordinal 20. */
uint16_t Ostrel_SdoWrite(uint8_t slot, uint8_t nodeId, uint16_t index, uint8_t sub, uint8_t length, const uint8_t* data,
                         uint16_t* replyLength, uint8_t* reply, uint8_t mode);

/* ---- PDO ------------------------------------------------------------------------------------ */

/* Sends one data frame of length (0..OSTREL_PDO_MAX, 8) bytes on cobId (any 11-bit CAN-ID, not
 * checked against those CiA 301 keeps for other services: 0x000 is an NMT command). flags must be
 * 0, mode 1; data may be
 * NULL when length is 0. Returns once the frame is queued for the bus. On a device slot, data sent
 * on one of its own transmit PDOs are what that PDO answers remote requests with; inside the remote
 * PDO handler of cobId, they are that request's answer, sent once after the handler returns.
 * Results: the slot codes; OSTREL_INVALID_COB_ID (above 0x7FF), OSTREL_INVALID_ARGUMENT (flags not
 * 0, data NULL with a length), OSTREL_INVALID_LENGTH (above 8), OSTREL_LISTEN_ONLY. Ordinal 22. */
uint16_t Ostrel_PdoWrite(uint8_t slot, uint16_t cobId, uint8_t flags, uint8_t length, const uint8_t* data,
                         uint8_t mode);

/* Requests the PDO on cobId by a remote frame and waits for the next data frame on cobId, from any
 * sender; its data go to data, a buffer of OSTREL_PDO_MAX (8) bytes, and its size to *length. The
 * request's DLC is the PDO's length: from its mapping where Ostrel_PdoInstall or an EDS gave one,
 * else that of the last frame seen on it, else 0. mode must be 1.
 * Blocks up to the SDO timeout.
 * Results: the slot codes; OSTREL_IN_HANDLER (also inside the slot's own handlers),
 * OSTREL_INVALID_COB_ID (above 0x7FF), OSTREL_LISTEN_ONLY, OSTREL_NO_ANSWER (no data frame in
 * time), OSTREL_BUS_UNAVAILABLE. Ordinal 23. */
uint16_t Ostrel_PdoRemote(uint8_t slot, uint16_t cobId, uint8_t* length, uint8_t* data, uint8_t mode);

/* The last data frame received on cobId: its data to data, a buffer of OSTREL_PDO_MAX (8) bytes,
 * its size to *length, and *ready = 1 when it arrived since the previous read of cobId, else 0.
 * The slot keeps the PDOs of its added nodes: the four default transmit PDOs of Ostrel_NodeAdd,
 * those of an EDS, those declared by Ostrel_PdoInstall, whoever sends them; not the module's own
 * PDOs. mode must be 1. Returns at once.
 * Results: the slot codes; OSTREL_INVALID_COB_ID (above 0x7FF), OSTREL_NOTHING_RECEIVED (nothing
 * on cobId yet, or it is no PDO of an added node). Ordinal 25. */
uint16_t Ostrel_PdoRead(uint8_t slot, uint16_t cobId, uint8_t* ready, uint8_t* length, uint8_t* data, uint8_t mode);

/* The COB-IDs of the node's receive (Rx) or transmit (Tx) PDOs as the slot keeps them, in the
 * order they were declared, to cobIds, an array of OSTREL_PDO_IDS_MAX (10); *count is how many
 * were written (a longer list is cut at 10). mode must be 1. Returns at once.
 * Results: the slot codes; OSTREL_INVALID_NODE, OSTREL_NODE_NOT_ADDED (also while its add has not
 * finished). Ordinals 27 (Rx), 28 (Tx). */
uint16_t Ostrel_RxPdoIdsGet(uint8_t slot, uint8_t nodeId, uint8_t* count, uint16_t* cobIds, uint8_t mode);
uint16_t Ostrel_TxPdoIdsGet(uint8_t slot, uint8_t nodeId, uint8_t* count, uint16_t* cobIds, uint8_t mode);

/* Declares a PDO of an added node for the slot to keep: direction 0 a receive PDO of the node,
 * 1 a transmit PDO; cobId a CAN-ID a PDO may use (not 0x000..0x07F, 0x101..0x180, 0x581..0x5FF,
 * 0x601..0x67F, 0x6E0..0x6FF, nor 0x701 and above); pdoNumber 1..512; transmissionType the CiA 301
 * type (241..251 are reserved), checked but not used; eventTime_ms not used; entries, entryCount
 * (0..64) mapping entries index << 16 | sub << 8 | bits, whose bits (at most 64 in all) give the
 * PDO's length for a remote request. Nothing is written to the node. Declaring a COB-ID again
 * moves it to this node and direction, keeping its data. entries may be NULL when entryCount is 0.
 * With nodeId the slot's own node ID (a device slot), it declares one of the module's own PDOs
 * instead: direction 0 a receive PDO whose frames go to the output PDO handler, direction 1 a
 * transmit PDO whose remote requests go to the remote PDO handler; transmit PDO 1 without entries
 * has the CiA 401 default mapping, the controller's 16 digital inputs. mode must be 1. Returns at
 * once.
 * Results: the slot codes; OSTREL_INVALID_NODE, OSTREL_INVALID_COB_ID, OSTREL_INVALID_ARGUMENT
 * (direction, pdoNumber or transmissionType, entries NULL with a count), OSTREL_INVALID_LENGTH
 * (more than 64 entries or 64 bits), OSTREL_NODE_NOT_ADDED. Ordinal 34. */
uint16_t Ostrel_PdoInstall(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t direction, uint16_t pdoNumber,
                           uint8_t transmissionType, uint16_t eventTime_ms, uint8_t entryCount, const uint32_t* entries,
                           uint8_t mode);

/* ---- SYNC ----------------------------------------------------------------------------------- */

/* Sets the SYNC CAN-ID the node uses (object 0x1005, bits 0..10) to cobId: reads 0x1005 by SDO and
 * writes it back with bits 0..10 replaced, every other bit kept. On OSTREL_SDO_ABORTED the abort
 * code is in Ostrel_LastErrorText. mode must be 1.
 * Blocks up to two SDO timeouts (the read, then the write).
 * Results: the slot codes; OSTREL_IN_HANDLER (also inside the slot's own handlers),
 * OSTREL_INVALID_NODE, OSTREL_INVALID_COB_ID (above 0x7FF), and those of Ostrel_SdoRead.
 * Ordinal 39. */
uint16_t Ostrel_SyncIdChange(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t mode);

/* *cobId: the low 16 bits of the node's object 0x1005, read by SDO: the SYNC CAN-ID it uses is bits
 * 0..10 (bit 30, "this node produces SYNC", is not in the result). On OSTREL_SDO_ABORTED the abort
 * code is in Ostrel_LastErrorText. mode must be 1.
 * Blocks up to the SDO timeout.
 * Results: the slot codes; OSTREL_IN_HANDLER (also inside the slot's own handlers),
 * OSTREL_INVALID_NODE, and those of Ostrel_SdoRead. Ordinal 41. */
uint16_t Ostrel_SyncIdGet(uint8_t slot, uint8_t nodeId, uint16_t* cobId, uint8_t mode);

/* Starts a SYNC producer: a SYNC frame (no counter) on cobId at once and then every period_ms ms
 * (1..65535), count frames in all, 0 for as many as there are until the slot shuts down. One
 * producer per COB-ID: a producer already on cobId is replaced (new period and count, started
 * afresh); at most OSTREL_SYNC_TABLE (5) run at once, and a finished one leaves the table. A
 * period the engine serves late is sent at once and the grid kept; periods it missed altogether
 * are skipped, never sent in a burst. mode must be 1. Returns at once.
 * Results: the slot codes; OSTREL_INVALID_COB_ID (0, which is NMT, or above 0x7FF),
 * OSTREL_INVALID_ARGUMENT (period 0, or shorter than the SYNC frame takes on the wire at the slot's
 * bit rate: 5.1 ms at 10 kbit/s, 2.6 ms at 20, 1.1 ms at 50), OSTREL_LISTEN_ONLY,
 * OSTREL_TABLE_FULL (five producers run on other COB-IDs). Ordinal 42. */
uint16_t Ostrel_SyncSend(uint8_t slot, uint16_t cobId, uint16_t period_ms, uint16_t count, uint8_t mode);

/* The slot's SYNC producers, in the order they were started (a replaced one keeps its place), into
 * three arrays of
 * OSTREL_SYNC_TABLE (5) entries each, all 5 written: COB-ID, period in ms, and the frames each still
 * has to send (0 for an endless one); unused entries are 0 in all three. mode must be 1. Returns
 * at once.
 * Results: the slot codes. Ordinal 43. */
uint16_t Ostrel_SyncListGet(uint8_t slot, uint16_t* cobIds, uint16_t* periods_ms, uint32_t* remaining, uint8_t mode);

/* ---- EMCY ----------------------------------------------------------------------------------- */

/* Sets the COB-ID on which the slot takes the node's EMCY messages (0: none). Only the slot's view
 * changes: the node's object 0x1014 is not written. mode must be 1. Returns at once.
 * Results: the slot codes; OSTREL_INVALID_NODE, OSTREL_INVALID_COB_ID (above 0x7FF),
 * OSTREL_NODE_NOT_ADDED. Ordinal 45. */
uint16_t Ostrel_EmcyIdSet(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t mode);

/* *cobId: the COB-ID on which the slot takes the node's EMCY messages (0: none). mode must be 1.
 * Returns at once.
 * Results: the slot codes; OSTREL_INVALID_NODE, OSTREL_NODE_NOT_ADDED. Ordinal 46. */
uint16_t Ostrel_EmcyIdGet(uint8_t slot, uint8_t nodeId, uint16_t* cobId, uint8_t mode);

/* The node's last EMCY message into data, a buffer of OSTREL_PDO_MAX (8) bytes: error code (least
 * significant byte first), error register, 5 manufacturer bytes; *arrivedSinceLastRead: how many
 * arrived since the previous read (saturating at 255), so 0 when the same message is read again.
 * mode must be 1. Returns at once.
 * Results: the slot codes; OSTREL_INVALID_NODE, OSTREL_NODE_NOT_ADDED, OSTREL_NOTHING_RECEIVED
 * (none has arrived since the node was added). Ordinal 47. */
uint16_t Ostrel_EmcyRead(uint8_t slot, uint8_t nodeId, uint8_t* arrivedSinceLastRead, uint8_t* data, uint8_t mode);

/* ---- The module as a device: handlers ------------------------------------------------------- *
 * On a slot started with a node ID of its own, requests of other nodes go to the program's
 * handlers, one of each kind per slot. A handler runs on the slot's engine thread, which does
 * nothing else meanwhile (keep it short), and calls the operations below to fetch the request and
 * answer it:
 *  - an SDO read or write request (for any object: the device has no objects of its own) is
 *    answered once, before the handler returns, by Ostrel_SdoReply or Ostrel_SdoAbortSend; a
 *    request left unanswered is aborted with 0x08000000, and one without a handler with 0x06020000;
 *  - a frame on one of the module's receive PDOs goes to the output PDO handler, and a remote
 *    request for one of its transmit PDOs to the remote PDO handler (both only while the device is
 *    Operational); the device answers a remote request once the handler returns (also without a
 *    handler): with the data the handler sent by Ostrel_PdoWrite on that COB-ID, if it did; else,
 *    for transmit PDO 1 with the default mapping, with the controller's digital inputs, held from
 *    the request until the answer so that plovan_ReadDI in the handler reads the very bytes the
 *    answer carries; else with the data last sent on that COB-ID (none yet: a frame without data).
 * Inside a handler, the operations of its own slot that return at once may be called; those that
 * wait for the network, Ostrel_MasterInit, Ostrel_MasterShutdown, and every operation on another
 * slot return OSTREL_IN_HANDLER (another slot's engine could be waiting for this one). The
 * controller SDK and Ostrel_SlotBind, Ostrel_SlotBindingText and Ostrel_LastErrorText may be called
 * too. A handler must not end the process (exit). */

/* Installs handler for the slot's SDO read requests, SDO write requests, output PDO frames or
 * remote PDO requests; NULL removes it. Handlers start out removed at every Ostrel_MasterInit.
 * Returns at once.
 * Results: OSTREL_INVALID_SLOT, OSTREL_IN_HANDLER (from a handler of another slot),
 * OSTREL_NOT_STARTED, OSTREL_NOT_A_DEVICE (the slot was started with own node ID 0),
 * OSTREL_OUT_OF_RESOURCES. Ordinals 57, 59, 61, 63. */
uint16_t Ostrel_SdoReadIsrInstall(uint8_t slot, OstrelHandler handler);
uint16_t Ostrel_SdoWriteIsrInstall(uint8_t slot, OstrelHandler handler);
uint16_t Ostrel_OutputPdoIsrInstall(uint8_t slot, OstrelHandler handler);
uint16_t Ostrel_RemotePdoIsrInstall(uint8_t slot, OstrelHandler handler);

/* The request the calling handler is handling: its slot, and
 *  - SdoReadRequestGet: the object's index and sub-index;
 *  - SdoWriteRequestGet: index, sub-index, the write's length (up to 255; the device refuses a
 *    longer write with abort 0x06070012 before any handler runs) and its first bytes, at most
 *    OSTREL_SDO_WRITE_DATA_MAX (4), into data;
 *  - RemotePdoGet: the COB-ID requested;
 *  - OutputPdoGet: the COB-ID, and the frame's data into data, a buffer of OSTREL_PDO_MAX (8) bytes,
 *    with its size in *length.
 * Only inside the handler of that kind of request; return at once.
 * Results: OSTREL_INVALID_ARGUMENT (a NULL pointer), OSTREL_NO_REQUEST (not inside the handler of
 * such a request), OSTREL_OUT_OF_RESOURCES. Ordinals 65, 66, 68, 69. */
uint16_t Ostrel_SdoReadRequestGet(uint8_t* requestSlot, uint16_t* index, uint8_t* sub);
uint16_t Ostrel_SdoWriteRequestGet(uint8_t* requestSlot, uint16_t* index, uint8_t* sub, uint8_t* length, uint8_t* data);
uint16_t Ostrel_RemotePdoGet(uint8_t* requestSlot, uint16_t* cobId);
uint16_t Ostrel_OutputPdoGet(uint8_t* requestSlot, uint16_t* cobId, uint8_t* length, uint8_t* data);

/* Answers the SDO request being handled, which must be requestSlot's, on index and sub: kind 0
 * answers a read with length (1..OSTREL_SDO_READ_MAX, 52) bytes of data; kind 1 confirms a write
 * (length and data are not used). The answer goes out once the handler returns. Returns at once.
 * Results: OSTREL_INVALID_SLOT, OSTREL_INVALID_ARGUMENT (kind not 0 or 1; data NULL for a read),
 * OSTREL_INVALID_LENGTH (a read's length), OSTREL_NO_REQUEST (no unanswered request of that kind,
 * slot, index and sub-index being handled), OSTREL_OUT_OF_RESOURCES. Ordinal 67. */
uint16_t Ostrel_SdoReply(uint8_t requestSlot, uint8_t kind, uint16_t index, uint8_t sub, uint8_t length,
                         const uint8_t* data);

/* Answers the SDO request being handled, which must be requestSlot's, on index and sub, with an
 * abort of abortCode (non-zero, sent as given); nodeId must be the slot's own node ID. The abort
 * goes out once the handler returns. mode must be 1. Returns at once.
 * Results: OSTREL_INVALID_SLOT, OSTREL_INVALID_ARGUMENT (mode, abortCode 0), OSTREL_INVALID_NODE
 * (0 or above 127, or not the slot's own node ID), OSTREL_NO_REQUEST (as Ostrel_SdoReply),
 * OSTREL_OUT_OF_RESOURCES. Ordinal 21. */
uint16_t Ostrel_SdoAbortSend(uint8_t requestSlot, uint8_t nodeId, uint16_t index, uint8_t sub, uint32_t abortCode,
                             uint8_t mode);

/* ---- The export table ----------------------------------------------------------------------- */

/* Each operation that has an ordinal, under it, in ordinal order, as programs bound by ordinal find
 * them (the slot binding and text operations have none). */
typedef struct {
  uint16_t ordinal;
  const char* name;
  void (*function)(void); /* cast to the operation's own type before calling */
} OstrelExport;
extern const OstrelExport Ostrel_Exports[];
extern const uint16_t Ostrel_ExportCount;
/* The operation exported under ordinal, or NULL. */
void (*Ostrel_ByOrdinal(uint16_t ordinal))(void);

#ifdef __cplusplus
}
#endif

#endif
