// The export table: every operation under its ordinal, in ordinal order.
#include <algorithm>
#include <iterator>

#include "ostrel/Ostrel.h"

using Function = void (*)(void);

// A cast of an address: the table is static data, there before any program code runs.
#define OSTREL_EXPORT(ordinal, name) \
  { ordinal, #name, reinterpret_cast<Function>(&(name)) }

extern "C" {

// Entries must stay sorted by ascending ordinal, because Ostrel_ByOrdinal binary-searches them: an
// entry out of order may not be found. Gaps such as 5 or 7 are allowed.
const OstrelExport Ostrel_Exports[] = {
    OSTREL_EXPORT(2, Ostrel_SlowRateTune),
    OSTREL_EXPORT(3, Ostrel_MasterInit),
    OSTREL_EXPORT(4, Ostrel_MasterShutdown),
    OSTREL_EXPORT(6, Ostrel_ListenModeSet),
    OSTREL_EXPORT(9, Ostrel_NodeAddWithEds),
    OSTREL_EXPORT(10, Ostrel_NodeAdd),
    OSTREL_EXPORT(11, Ostrel_NodeRemove),
    OSTREL_EXPORT(15, Ostrel_NodeStateGet),
    OSTREL_EXPORT(18, Ostrel_SdoRead),
    OSTREL_EXPORT(20, Ostrel_SdoWrite),
    OSTREL_EXPORT(21, Ostrel_SdoAbortSend),
    OSTREL_EXPORT(22, Ostrel_PdoWrite),
    OSTREL_EXPORT(23, Ostrel_PdoRemote),
    OSTREL_EXPORT(25, Ostrel_PdoRead),
    OSTREL_EXPORT(27, Ostrel_RxPdoIdsGet),
    OSTREL_EXPORT(28, Ostrel_TxPdoIdsGet),
    OSTREL_EXPORT(34, Ostrel_PdoInstall),
    OSTREL_EXPORT(39, Ostrel_SyncIdChange),
    OSTREL_EXPORT(41, Ostrel_SyncIdGet),
    OSTREL_EXPORT(42, Ostrel_SyncSend),
    OSTREL_EXPORT(43, Ostrel_SyncListGet),
    OSTREL_EXPORT(45, Ostrel_EmcyIdSet),
    OSTREL_EXPORT(46, Ostrel_EmcyIdGet),
    OSTREL_EXPORT(47, Ostrel_EmcyRead),
    OSTREL_EXPORT(57, Ostrel_SdoReadIsrInstall),
    OSTREL_EXPORT(59, Ostrel_SdoWriteIsrInstall),
    OSTREL_EXPORT(61, Ostrel_OutputPdoIsrInstall),
    OSTREL_EXPORT(63, Ostrel_RemotePdoIsrInstall),
    OSTREL_EXPORT(65, Ostrel_SdoReadRequestGet),
    OSTREL_EXPORT(66, Ostrel_SdoWriteRequestGet),
    OSTREL_EXPORT(67, Ostrel_SdoReply),
    OSTREL_EXPORT(68, Ostrel_RemotePdoGet),
    OSTREL_EXPORT(69, Ostrel_OutputPdoGet),
};

// Derived from the array itself, so adding or removing an entry keeps the count right.
const uint16_t Ostrel_ExportCount = static_cast<uint16_t>(std::size(Ostrel_Exports));

// lower_bound finds the first entry whose ordinal is not below the one asked for. Asking for 5
// lands on the entry for 6, the ordinals differ, and the result is nullptr.
Function Ostrel_ByOrdinal(uint16_t ordinal) {
  const auto end = std::end(Ostrel_Exports);
  const auto it = std::lower_bound(std::begin(Ostrel_Exports), end, ordinal,
                                   [](const OstrelExport& e, uint16_t o) { return e.ordinal < o; });
  // The pointer is type-erased, so a caller must cast it back to the operation's real signature
  // before calling it.
  return it != end && it->ordinal == ordinal ? it->function : nullptr;
}

}  // extern "C"
