/*
 * Builds the eavesdrop console dialog: a layout and settings handed to the console base, plus
 * hooks the base calls as the master and nodes change. Once the master runs, the library is
 * switched to listen mode. Adding a node declares its EMCY COB-ID and the eight PDOs of a fixed
 * table, while Load EDS adds the node from a chosen file in one library call instead. Each dialog
 * timer tick, and choosing a node that is added, rebuilds the monitor list from the node's NMT
 * state, EMCY data and PDO data. All slot, node, mode and last-error values are shared through
 * console::console().
 */
#include "eavesdrop/EavesdropDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "console/ConsoleState.h"
#include "console/ConsoleTemplate.h"
#include "console/HexEntry.h"
#include "ostrel/Ostrel.h"

namespace ostrel::eavesdrop {
namespace {

using afx::label;
using afx::pushButton;

// Only the three node buttons and the result list are this dialog's own control IDs; the selectors
// and the Initial Master button come from the console module.
const console::ConsoleSettings kSettings{
    .name = "Eavesdrop",
    .nodes = console::NodeModel::NodeTable,
    .timer = console::DialogTimer::WhileMasterRuns,
    .controls = console::kMonitorControls,
    .portConfiguration = "",
    .openFailure = "Open Com Error",
    .nodeAddKind = 2,
    .shutdownButton = kShutdownButton,
    .addNodeButton = kAddNodeButton,
    .removeNodeButton = kRemoveNodeButton,
    .loadEdsButton = kLoadEdsButton,
    .resultList = kMonitorList,
    .icon = {0x1F5F66, 0xFFFFFF, "Ea"},
};

// Add Node and Load EDS side by side cover Remove Node.
afx::DialogTemplate dialogTemplate() {
  // Initial Master and Shutdown are given the same rectangle, just as Remove Node covers the Add
  // Node and Load EDS pair.
  return console::consoleDialog(  //
      "Eavesdrop", 199, 166,
      {
          label("Slot No.", {16, 9, 28, 8}),
          label("Baud Rate", {7, 23, 34, 8}),
          label("Node ID", {15, 40, 28, 8}),
          console::selector(console::kSlotSelector, {47, 6, 63, 82}),
          console::selector(console::kBaudRateSelector, {47, 21, 63, 81}),
          console::selector(console::kNodeSelector, {47, 39, 63, 66}),
          pushButton(console::kInitialMasterButton, "Initial Master", {116, 21, 72, 13}),
          pushButton(kShutdownButton, "Shutdown", {116, 21, 72, 13}),
          pushButton(kAddNodeButton, "Add Node", {116, 38, 36, 13}),
          pushButton(kLoadEdsButton, "Load EDS", {152, 38, 36, 13}),
          console::resultList(kMonitorList, {7, 55, 185, 104}, "Monitor"),
          pushButton(kRemoveNodeButton, "Remove Node", {116, 38, 72, 13}),
      });
}

// The listen-mode PDO table: receive PDOs 1..4 on 0x200..0x500 + n mapping the digital and
// analogue outputs, transmit PDOs 1..4 on 0x180..0x480 + n mapping the inputs.
struct PdoDeclaration {
  // Also passed unchanged to the library as the PDO's direction argument.
  std::uint8_t direction;  // 0 receive, 1 transmit
  // PDO number 1 selects the digital mapping in fillMapping; 2 to 4 select the analogue blocks.
  std::uint16_t number;
  // The node ID is added to this base, so PDO 1 receive for node 5 is installed on 0x205.
  std::uint16_t cobIdBase;
};
// The array order is the install order: all four receive PDOs, then the four transmit PDOs.
constexpr PdoDeclaration kListenPdos[] = {
    {0, 1, 0x200}, {0, 2, 0x300}, {0, 3, 0x400}, {0, 4, 0x500},
    {1, 1, 0x180}, {1, 2, 0x280}, {1, 3, 0x380}, {1, 4, 0x480},
};
constexpr std::uint8_t kTransmissionType = 255;

// The mapping of the declaration, by rule, into entries; returns how many.
std::uint8_t fillMapping(const PdoDeclaration& pdo, std::uint32_t (&entries)[8]) {
  // Each entry packs index, subindex and bit length, so receive k=1 gives 0x62000108 + 0x100 =
  // 0x62000208, which is 0x6200 sub 2, 8 bits.
  if (pdo.number == 1) {
    const std::uint32_t base = pdo.direction == 0 ? 0x62000108 : 0x60000108;  // 8-bit digital, sub 1..8
    for (std::uint32_t k = 0; k < 8; ++k) entries[k] = base + k * 0x100;
    return 8;
  }
  const std::uint32_t base = pdo.direction == 0 ? 0x64110110 : 0x64010110;  // 16-bit analogue
  // Each PDO number takes its own block of four subindices; receive PDO 3 with k=0 gives
  // 0x64110110 + ((3-2)*4+0)*0x100 = 0x64110510.
  for (std::uint32_t k = 0; k < 4; ++k) entries[k] = base + ((pdo.number - 2u) * 4u + k) * 0x100;
  return 4;
}

// "NMT State:" and what the state is called.
LPCTSTR stateFormat(std::uint8_t state) {
  // Any state not listed falls to plain "%s", so the line shows only the label.
  switch (state) {
    case 4: return "%s Stop mode";
    case 5: return "%s Operation mode";
    case 127: return "%s Pre-operation mode";
    default: return "%s";
  }
}

// Results after which the monitor shows the data it got (15: nothing received yet).
bool shows(std::uint16_t result) { return result == OSTREL_OK || result == OSTREL_NOTHING_RECEIVED; }

}  // namespace

// Only Load EDS clicks and timer ticks are routed here; every other message falls through to the
// CConsoleDlg map.
BEGIN_MESSAGE_MAP(CEavesdropDlg, console::CConsoleDlg)
ON_BN_CLICKED(kLoadEdsButton, OnLoadEds)
ON_WM_TIMER()
END_MESSAGE_MAP()

CEavesdropDlg::CEavesdropDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

void CEavesdropDlg::DoDataExchange(CDataExchange* pDX) {
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kLoadEdsButton, m_loadEds);
  DDX_Control(pDX, kMonitorList, m_monitor);
}

// The 1 is passed as the library's listen flag, and the call's result is not checked.
void CEavesdropDlg::OnMasterStarted() {
  const console::ConsoleState& state = console::console();
  Ostrel_ListenModeSet(state.slot, 1, state.mode);
}

// No result is checked here, so a failing declaration neither stops the rest nor shows a message.
// For node 127, the EMCY COB-ID is 0x80 + 127 = 0xFF and the last receive PDO is on 0x500 + 127 =
// 0x57F.
void CEavesdropDlg::OnNodeAdded() {
  const console::ConsoleState& state = console::console();
  const std::uint8_t node = state.nodeId;
  Ostrel_EmcyIdSet(state.slot, node, static_cast<std::uint16_t>(0x80 + node), state.mode);
  // Shared by all eight installs; fillMapping overwrites only the first count entries, and only
  // those are handed on.
  std::uint32_t entries[8];
  for (const PdoDeclaration& pdo : kListenPdos) {
    const std::uint8_t count = fillMapping(pdo, entries);
    Ostrel_PdoInstall(state.slot, node, static_cast<std::uint16_t>(pdo.cobIdBase + node), pdo.direction, pdo.number,
                      kTransmissionType, 0, count, entries, state.mode);
  }
}

void CEavesdropDlg::OnLoadEds() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "EDS File (*.eds)|*.eds");
  // A cancelled dialog returns without touching the library or the node state.
  if (dialog.DoModal() != IDOK) return;
  // The path goes to the library as a zero-terminated 8-bit string in a 100-byte buffer: one that
  // does not fit is refused rather than cut.
  const CString path = dialog.GetPathName();
  // Counts bytes of the 8-bit string, which is the measure kEdsPathMax is stated in.
  const std::size_t bytes = std::strlen(path.GetString());
  if (bytes > kEdsPathMax) {
    CString format;
    // The doubled percent sign leaves a %d in the format, which the clamped length fills, giving
    // "= 100 bytes (99 at most)" for a 100-byte path.
    format.Format("EDS File Path Too Long = %%d bytes (%zu at most)", kEdsPathMax);
    ReportError(format, static_cast<std::uint16_t>(std::min<std::size_t>(bytes, 0xFFFF)));
    return;
  }
  // The buffer is zero-filled, so the byte after the copied path is already its terminator.
  char buffer[kEdsPathMax + 1] = {};
  std::memcpy(buffer, path.GetString(), bytes);
  console::ConsoleState& state = console::console();
  // On a failed load, the error format is shown and the node is not marked as added. On success,
  // no EMCY COB-ID or PDO is declared here: they come from the file.
  if (!StoreResult(Ostrel_NodeAddWithEds(state.slot, state.nodeId, buffer, state.nodeValue,
                                         console::kNodeAddResponseUnit, state.mode),
                   "EDS File Load Error = %d"))
    return;
  ShowNodeAdded();
}

// Choosing a node that is not added queries nothing here.
void CEavesdropDlg::OnNodeChosen(bool added) {
  if (added) RefreshMonitor();
}

// The monitor is rebuilt before the base handler sees the tick.
void CEavesdropDlg::OnTimer(UINT_PTR nIDEvent) {
  RefreshMonitor();
  CConsoleDlg::OnTimer(nIDEvent);
}

// Rebuilding starts from an empty list, and lastError is overwritten by every library call, so
// after a pass it holds the result of the last call made.
void CEavesdropDlg::RefreshMonitor() {
  console::ConsoleState& state = console::console();
  const std::uint8_t node = state.nodeId;
  m_monitor.ResetContent();

  std::uint8_t nmtState = 0;
  state.lastError = Ostrel_NodeStateGet(state.slot, node, &nmtState, state.mode);
  // A failed state query simply leaves out the NMT line.
  if (state.lastError == OSTREL_OK) {
    CString line;
    line.Format(stateFormat(nmtState), "NMT State:");
    m_monitor.AddString(line);
  }

  std::uint16_t emcyId = 0;
  state.lastError = Ostrel_EmcyIdGet(state.slot, node, &emcyId, state.mode);
  // An EMCY COB-ID of 0 means none is known, so no read is attempted.
  if (state.lastError == OSTREL_OK && emcyId != 0) {
    std::uint8_t arrived = 0;
    // Zeroed so that bytes not received print as 00.
    std::uint8_t emcy[OSTREL_PDO_MAX] = {};
    state.lastError = Ostrel_EmcyRead(state.slot, node, &arrived, emcy, state.mode);
    // A read that has nothing received yet still shows its line, with zero bytes.
    if (shows(state.lastError)) {
      CString line;
      line.Format("EMCY %X : ", static_cast<unsigned>(emcyId));
      console::AppendBytes(line, emcy);
      m_monitor.AddString(line);
    }
  }

  using IdsGet = std::uint16_t (*)(std::uint8_t, std::uint8_t, std::uint8_t*, std::uint16_t*, std::uint8_t);
  // Receive PDOs are listed and read before transmit PDOs, each with its own prefix.
  const std::pair<IdsGet, LPCTSTR> directions[] = {{Ostrel_RxPdoIdsGet, "RxPDO %X : "},
                                                   {Ostrel_TxPdoIdsGet, "TxPDO %X : "}};
  for (const auto& [idsGet, format] : directions) {
    std::uint8_t count = 0;
    std::uint16_t cobIds[OSTREL_PDO_IDS_MAX] = {};
    state.lastError = idsGet(state.slot, node, &count, cobIds, state.mode);
    // A failed ID list skips only that direction, and the other direction still runs.
    if (state.lastError != OSTREL_OK) continue;
    // A count beyond the list is the library's fault: only the list is read.
    for (const std::uint16_t cobId : std::span(cobIds, std::min<std::size_t>(count, OSTREL_PDO_IDS_MAX))) {
      std::uint8_t ready = 0;
      std::uint8_t length = 0;
      std::uint8_t data[OSTREL_PDO_MAX] = {};
      // Only the data is shown; the ready flag and length go unused.
      state.lastError = Ostrel_PdoRead(state.slot, cobId, &ready, &length, data, state.mode);
      if (!shows(state.lastError)) continue;
      CString line;
      line.Format(format, static_cast<unsigned>(cobId));
      console::AppendBytes(line, data);
      m_monitor.AddString(line);
    }
  }
}

}  // namespace ostrel::eavesdrop
