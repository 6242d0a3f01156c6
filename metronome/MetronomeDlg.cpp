/*
 * The Metronome dialog: it shows the selected node's SYNC COB-ID in a hex edit, changes it on
 * request, and asks the master library to send SYNC cyclically with a period and a count read from
 * two decimal edits, then lists the master's SYNC table. The console base drives it through the
 * overrides: an added or chosen node gets its COB-ID read, a removed node clears the edit and
 * re-reads the table, and a stopped master clears both without a library call. Each library call
 * takes slot, node and mode from console::console() and leaves its code in lastError. StoreResult
 * reports a failed call in a message box with the given format, and its false return stops
 * OnSendSync before the list is touched.
 */
#include "metronome/MetronomeDlg.h"

#include <cstdint>

#include "console/ConsoleState.h"
#include "console/ConsoleTemplate.h"
#include "console/HexEntry.h"
#include "ostrel/Ostrel.h"

namespace ostrel::metronome {
namespace {

using afx::label;
using afx::pushButton;

// The console base reads the program's name, node model and the ids of its own node buttons from
// here; those ids are the MetronomeControl values the template below uses.
const console::ConsoleSettings kSettings{
    .name = "Metronome",
    .nodes = console::NodeModel::NodeTable,
    .timer = console::DialogTimer::None,
    .controls = console::kNodeTableControls,
    .portConfiguration = "COM1:,115200,N,8,1",
    .openFailure = "Open Com 1 Error",
    .nodeAddKind = 1,
    .shutdownButton = kShutdownButton,
    .addNodeButton = kAddNodeButton,
    .removeNodeButton = kRemoveNodeButton,
    .loadEdsButton = 0,
    .resultList = 0,
    .icon = {0x6B2E7A, 0xFFFFFF, "Sy"},
};

// LBS_SORT keeps the SYNC list in text order, so "SYNC: 100" comes before "SYNC: 80" because '1'
// sorts before '8'.
afx::DialogTemplate dialogTemplate() {
  return console::consoleDialog(  //
      "Metronome", 177, 166,
      {
          label("Slot No.", {17, 9, 26, 8}),
          label("Baud Rate", {11, 23, 32, 8}),
          label("Node ID", {16, 39, 27, 8}),
          console::selector(console::kSlotSelector, {47, 7, 63, 62}),
          console::selector(console::kBaudRateSelector, {47, 22, 63, 62}),
          console::selector(console::kNodeSelector, {47, 37, 63, 62}),
          pushButton(console::kInitialMasterButton, "Initial Master", {115, 21, 54, 13}),
          pushButton(kShutdownButton, "Shutdown", {115, 21, 54, 13}),
          pushButton(kAddNodeButton, "Add Node", {115, 37, 54, 13}),
          pushButton(kRemoveNodeButton, "Remove Node", {115, 37, 54, 13}),
          label("SYNC ID (h)", {12, 60, 38, 8}),
          console::textEdit(kSyncIdEdit, {54, 57, 42, 13}),
          pushButton(kChangeSyncIdButton, "Change SYNC ID", {104, 57, 66, 13}),
          label("SYNC Timer", {11, 79, 39, 8}),
          label("Send Times", {58, 79, 37, 8}),
          console::textEdit(kSyncTimerEdit, {9, 89, 42, 13}),
          console::textEdit(kSendTimesEdit, {56, 89, 42, 13}),
          pushButton(kSendSyncButton, "Send SYNC", {103, 88, 66, 13}),
          afx::named("SYNC list",
                     afx::listBox(kSyncList, {7, 103, 163, 56}, LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP)),
      });
}

// Outside the SYNC ID edit only decimal digits, upper-case A-F and backspace pass: the other edits
// are decimal, and lower-case letters are refused there.
bool passesElsewhere(WPARAM character) {
  return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F') || character == 0x08;
}

// "%X" writes upper-case hex without leading zeros: 0x80 shows as "80" and 0xFFF as "FFF".
void setHex(CEdit& edit, std::uint16_t value) {
  CString text;
  text.Format("%X", static_cast<unsigned>(value));
  edit.SetWindowText(text);
}

}  // namespace

// Only the two SYNC buttons are routed here; every other message goes to CConsoleDlg's map.
BEGIN_MESSAGE_MAP(CMetronomeDlg, console::CConsoleDlg)
ON_BN_CLICKED(kChangeSyncIdButton, OnChangeSyncId)
ON_BN_CLICKED(kSendSyncButton, OnSendSync)
END_MESSAGE_MAP()

CMetronomeDlg::CMetronomeDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

// The base exchange runs first so its own controls are attached too; the members below must be
// bound before EnableSyncControls or the Show methods touch them.
void CMetronomeDlg::DoDataExchange(CDataExchange* pDX) {
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChangeSyncIdButton, m_changeSyncId);
  DDX_Control(pDX, kSendSyncButton, m_sendSync);
  DDX_Control(pDX, kSyncIdEdit, m_syncId);
  DDX_Control(pDX, kSyncTimerEdit, m_syncTimer);
  DDX_Control(pDX, kSendTimesEdit, m_sendTimes);
  DDX_Control(pDX, kSyncList, m_syncList);
}

// The SYNC list is left enabled, so the table stays readable while the other SYNC controls are
// off.
void CMetronomeDlg::EnableSyncControls(bool enable) {
  const BOOL value = enable ? TRUE : FALSE;
  m_changeSyncId.EnableWindow(value);
  m_sendSync.EnableWindow(value);
  m_syncId.EnableWindow(value);
  m_syncTimer.EnableWindow(value);
  m_sendTimes.EnableWindow(value);
}

// Returning TRUE for a refused WM_CHAR swallows the key before any window of the dialog sees it,
// the node selector's field included; only the SYNC ID edit accepts hex in either case.
BOOL CMetronomeDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_CHAR) {
    const bool passes = pMsg->hwnd == m_syncId.m_hWnd ? console::IsHexKey(pMsg->wParam) : passesElsewhere(pMsg->wParam);
    if (!passes) return TRUE;
  }
  return CConsoleDlg::PreTranslateMessage(pMsg);
}

// At most 3 characters in the SYNC ID edit and 5 in the timer edit; Send Times has no limit, so
// "1234567" fits there and is later cut to 16 bits.
void CMetronomeDlg::OnProgramInitDialog() {
  m_syncId.SendMessage(EM_LIMITTEXT, 3);
  m_syncTimer.SendMessage(EM_LIMITTEXT, 5);
}

void CMetronomeDlg::OnNodeChosen(bool added) {
  if (added)
    ShowNodeSyncId();
  else
    m_syncId.SetWindowText("");
}

void CMetronomeDlg::OnNodeRemoved() {
  m_syncId.SetWindowText("");
  ShowSyncList();
}

void CMetronomeDlg::OnMasterStopped() {
  m_syncId.SetWindowText("");
  m_syncList.ResetContent();
}

// On failure the edit keeps its text, and the code stays in lastError without a message box.
void CMetronomeDlg::ShowNodeSyncId() {
  console::ConsoleState& state = console::console();
  std::uint16_t cobId = 0;
  state.lastError = Ostrel_SyncIdGet(state.slot, state.nodeId, &cobId, state.mode);
  if (state.lastError == OSTREL_OK) setHex(m_syncId, cobId);
}

// The list is emptied first, so a failed table read leaves it empty rather than stale.
void CMetronomeDlg::ShowSyncList() {
  console::ConsoleState& state = console::console();
  m_syncList.ResetContent();
  // Zeroed arrays make any entry the library leaves unfilled read as COB-ID 0, which ends the loop
  // below.
  std::uint16_t cobIds[OSTREL_SYNC_TABLE] = {};
  std::uint16_t periods[OSTREL_SYNC_TABLE] = {};
  std::uint32_t counts[OSTREL_SYNC_TABLE] = {};
  state.lastError = Ostrel_SyncListGet(state.slot, cobIds, periods, counts, state.mode);
  if (state.lastError != OSTREL_OK) return;
  // For the table {0x80,…}, {0x100,…}, {0,7,7}, {0x200,…}, the loop stops at the third entry and
  // shows two lines; 0x200 never appears.
  for (std::size_t entry = 0; entry < OSTREL_SYNC_TABLE && cobIds[entry] != 0; ++entry) {
    CString line;
    line.Format("SYNC: %X , Timer: %u , Times: %lu", static_cast<unsigned>(cobIds[entry]),
                static_cast<unsigned>(periods[entry]), static_cast<unsigned long>(counts[entry]));
    m_syncList.AddString(line);
  }
}

// The node's COB-ID is read back whether or not the change went through.
void CMetronomeDlg::OnChangeSyncId() {
  console::ConsoleState& state = console::console();
  // The hex value is cut to 16 bits; an empty edit gives 0.
  auto cobId = static_cast<std::uint16_t>(console::ReadHex(m_syncId));
  StoreResult(Ostrel_SyncIdChange(state.slot, state.nodeId, cobId, state.mode), "ChangeSYNCID Error, = %d");
  // This read-back overwrites lastError, so a refused change followed by a good read leaves
  // OSTREL_OK there and restores the node's own COB-ID in the edit.
  state.lastError = Ostrel_SyncIdGet(state.slot, state.nodeId, &cobId, state.mode);
  if (state.lastError == OSTREL_OK) setHex(m_syncId, cobId);
}

void CMetronomeDlg::OnSendSync() {
  const console::ConsoleState& state = console::console();
  const auto cobId = static_cast<std::uint16_t>(console::ReadHex(m_syncId));
  // Both counts are read as decimal and cut to 16 bits: "70000" gives 4464 (70000 − 65536),
  // "65536" gives 0, and "12A" gives 12 because the decimal read stops at A.
  const auto period = static_cast<std::uint16_t>(console::ReadNumber(m_syncTimer, 10));
  const auto times = static_cast<std::uint16_t>(console::ReadNumber(m_sendTimes, 10));
  // After a failure the table shown before stays as it was.
  if (!StoreResult(Ostrel_SyncSend(state.slot, cobId, period, times, state.mode), "SendSYNCMsg Error, = %d")) return;
  ShowSyncList();
}

}  // namespace ostrel::metronome
