#pragma once
// What a monitor asks about one node ten times a second: its state, its EMCY COB-ID and EMCY,
// the COB-IDs of its receive and transmit PDOs, and the data of each (13 calls for a node with
// four PDOs each way). Shared by the benchmarks of one node and of many.

#include <cstdint>

#include "ostrel/Ostrel.h"

namespace ostrel::bench {

constexpr std::uint8_t kMonitorMode = 1;

// Four receive PDOs on the node's predefined COB-IDs, beside the four transmit PDOs its add gave.
inline bool installReceivePdos(std::uint8_t slot, std::uint8_t node) {
  bool ok = Ostrel_EmcyIdSet(slot, node, static_cast<std::uint16_t>(0x80 + node), kMonitorMode) == OSTREL_OK;
  for (std::uint16_t n = 0; ok && n < 4; ++n)
    ok = Ostrel_PdoInstall(slot, node, static_cast<std::uint16_t>(0x200 + 0x100 * n + node), 0,
                           static_cast<std::uint16_t>(n + 1), 255, 0, 0, nullptr, kMonitorMode) == OSTREL_OK;
  return ok;
}

// One pass; false when a call fails (nothing received yet is no failure).
inline bool monitorPass(std::uint8_t slot, std::uint8_t node) {
  std::uint16_t ids[OSTREL_PDO_IDS_MAX]{};
  std::uint8_t nmt = 0, count = 0, spare = 0, ready = 0, length = 0, data[OSTREL_PDO_MAX]{};
  std::uint16_t emcyId = 0;
  bool ok = Ostrel_NodeStateGet(slot, node, &nmt, kMonitorMode) == OSTREL_OK && nmt == 0x05;
  ok = ok && Ostrel_EmcyIdGet(slot, node, &emcyId, kMonitorMode) == OSTREL_OK && emcyId == 0x80 + node;
  const std::uint16_t emcy = Ostrel_EmcyRead(slot, node, &spare, data, kMonitorMode);
  ok = ok && (emcy == OSTREL_OK || emcy == OSTREL_NOTHING_RECEIVED);
  for (auto* list : {Ostrel_RxPdoIdsGet, Ostrel_TxPdoIdsGet}) {
    ok = ok && list(slot, node, &count, ids, kMonitorMode) == OSTREL_OK && count == 4;
    for (std::uint8_t i = 0; ok && i < count; ++i) {
      const std::uint16_t r = Ostrel_PdoRead(slot, ids[i], &ready, &length, data, kMonitorMode);
      ok = r == OSTREL_OK || r == OSTREL_NOTHING_RECEIVED;
    }
  }
  return ok;
}

}  // namespace ostrel::bench
