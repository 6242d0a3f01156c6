/*
 * Builds the ProcData dialog in code and runs it under the console base with one node on COM1 at
 * 115200 baud, 8N1. PDO Write reads the COB-ID edit and all eight data edits as hex, then sends
 * the first m_dataLength bytes. Remote sends a request on the COB-ID and lists the reply. While a
 * node is added, each timer message polls the node's four transmit PDOs. Write and Remote failures
 * go through StoreResult and add no line. Successes become a PdoLine with a suffix in the result
 * list, and the PDO controls follow the node through the SwitchNodeControls override.
 */
#include "procdata/ProcDataDlg.h"

#include <algorithm>
#include <span>
#include <string>

#include "console/ConsoleState.h"
#include "console/ConsoleTemplate.h"
#include "console/HexEntry.h"
#include "ostrel/Ostrel.h"

namespace ostrel::procdata {
namespace {

using afx::label;
using afx::pushButton;

// The timer runs only while the node is added, so Remove Node also stops the poll.
const console::ConsoleSettings kSettings{
    .name = "ProcData",
    .nodes = console::NodeModel::SingleNode,
    .timer = console::DialogTimer::WhileNodeAdded,
    .controls = console::kSingleNodeControls,
    .portConfiguration = "COM1:,115200,N,8,1",
    .openFailure = "Open Com 1 Error",
    .nodeAddKind = 1,
    .shutdownButton = kShutdownButton,
    .addNodeButton = kAddNodeButton,
    .removeNodeButton = kRemoveNodeButton,
    .loadEdsButton = 0,
    .resultList = 0,
    .icon = {0x2E5A1C, 0xFFFFFF, "Pd"},
};

// The default COB-IDs of transmit PDOs 1 to 4, less the node ID.
constexpr std::uint16_t kTxPdoBases[] = {0x180, 0x280, 0x380, 0x480};

// Initial Master and Shutdown share one rectangle, as do Add Node and Remove Node. The length box
// lists "1" to "8" in order, so its index plus one is the byte count.
afx::DialogTemplate dialogTemplate() {
  std::vector<afx::ControlTemplate> controls{
      label("Slot No.", {16, 9, 26, 8}),
      label("Baud Rate", {9, 23, 33, 8}),
      label("Node ID", {15, 40, 29, 8}),
      label("Cob ID (hex)", {7, 54, 40, 8}),
      label("Len", {59, 54, 15, 8}),
      console::selector(console::kSlotSelector, {48, 7, 63, 67}),
      console::selector(console::kBaudRateSelector, {48, 22, 63, 67}),
      console::selector(console::kNodeSelector, {48, 37, 63, 67}),
      pushButton(console::kInitialMasterButton, "Initial Master", {116, 21, 54, 13}),
      pushButton(kShutdownButton, "Shutdown", {116, 21, 54, 13}),
      pushButton(kAddNodeButton, "Add Node", {116, 38, 54, 13}),
      pushButton(kRemoveNodeButton, "Remove Node", {116, 38, 54, 13}),
      pushButton(kClearButton, "Clear", {117, 148, 54, 13}),
      pushButton(kRemoteButton, "Remote", {130, 61, 40, 13}),
      pushButton(kPdoWriteButton, "PDO Write", {86, 61, 40, 13}),
      console::selector(kLengthBox, {47, 63, 35, 74}, {"1", "2", "3", "4", "5", "6", "7", "8"}),
      console::textEdit(kCobIdEdit, {11, 63, 32, 12}),
  };
  // Each data edit sits 20 units to the right of the one before it, starting at x = 11, so Data 8
  // is at x = 11 + 20 × 7 = 151.
  for (int i = 0; i < 8; ++i)
    controls.push_back(
        afx::named("Data " + std::to_string(i + 1), console::textEdit(kDataEdit1 + i, {11 + 20 * i, 79, 15, 12})));
  controls.push_back(console::resultList(kResultList, {7, 93, 164, 53}, "PDO data"));
  return console::consoleDialog("ProcData", 178, 166, std::move(controls));
}

}  // namespace

BEGIN_MESSAGE_MAP(CProcDataDlg, console::CConsoleDlg)
ON_BN_CLICKED(kPdoWriteButton, OnPdoWrite)
ON_BN_CLICKED(kRemoteButton, OnRemote)
ON_BN_CLICKED(kClearButton, OnClear)
ON_CBN_SELCHANGE(kLengthBox, OnLenSelChange)
ON_WM_TIMER()
END_MESSAGE_MAP()

CProcDataDlg::CProcDataDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

// The base class binds first, which gives m_removeNode its window. m_data[i] is bound to
// kDataEdit1 + i, so the control IDs set the byte order.
void CProcDataDlg::DoDataExchange(CDataExchange* pDX) {
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kPdoWriteButton, m_pdoWrite);
  DDX_Control(pDX, kRemoteButton, m_remote);
  DDX_Control(pDX, kClearButton, m_clear);
  DDX_Control(pDX, kCobIdEdit, m_cobId);
  DDX_Control(pDX, kLengthBox, m_length);
  for (int i = 0; i < 8; ++i) DDX_Control(pDX, kDataEdit1 + i, m_data[i]);
  DDX_Control(pDX, kResultList, m_results);
}

// m_removeNode belongs to the base class but is switched here, together with the PDO controls.
void CProcDataDlg::EnablePdoControls(bool enable) {
  const BOOL value = enable ? TRUE : FALSE;
  m_removeNode.EnableWindow(value);
  m_pdoWrite.EnableWindow(value);
  m_remote.EnableWindow(value);
  m_clear.EnableWindow(value);
  m_cobId.EnableWindow(value);
  m_length.EnableWindow(value);
  for (CEdit& edit : m_data) edit.EnableWindow(value);
}

// A non-hex key is swallowed here, because returning TRUE marks it handled before the base sees
// it. For example, typing "g x-a" leaves "a".
BOOL CProcDataDlg::PreTranslateMessage(MSG* pMsg) {
  if (console::DropsNonHexKey(pMsg)) return TRUE;
  return CConsoleDlg::PreTranslateMessage(pMsg);
}

// Index 7 selects "8", which matches the initial m_dataLength of 8. The limits allow three hex
// digits for a COB-ID (at most FFF) and two per data byte.
void CProcDataDlg::OnProgramInitDialog() {
  m_length.SendMessage(CB_SETCURSEL, 7);
  m_cobId.SendMessage(EM_LIMITTEXT, 3);
  for (CEdit& edit : m_data) edit.SendMessage(EM_LIMITTEXT, 2);
  m_cobId.SetWindowText("201");
  LPCTSTR defaults[] = {"01", "23", "45", "67", "89", "AB", "CD", "EF"};
  for (int i = 0; i < 8; ++i) m_data[i].SetWindowText(defaults[i]);
}

// Box index 0..7 becomes a length of 1..8, which keeps the field's rule stated in the header.
void CProcDataDlg::OnLenSelChange() { m_dataLength = static_cast<std::uint8_t>(m_length.GetCurSel() + 1); }

// An empty COB-ID edit reads as 0 and is listed as "000". For example, with length 2 all eight
// bytes are sent with length 2, and the line reads "201: 01 23 : Write OK".
void CProcDataDlg::OnPdoWrite() {
  console::ConsoleState& state = console::console();
  const auto cobId = static_cast<std::uint16_t>(console::ReadHex(m_cobId));
  // All eight are read whatever the length; the library takes the first m_dataLength.
  std::uint8_t data[8];
  // Two hex digits at most, so each value fits in a byte.
  for (int i = 0; i < 8; ++i) data[i] = static_cast<std::uint8_t>(console::ReadHex(m_data[i]));
  const std::uint16_t result = Ostrel_PdoWrite(state.slot, cobId, 0, m_dataLength, data, state.mode);
  if (!StoreResult(result, "PDO Write Error, = %d")) return;
  CString line = console::PdoLine(cobId, std::span(data, m_dataLength));
  line.Format("%s: Write OK", line.GetString());
  m_results.AddString(line);
}

// The reply is zeroed and replyLength starts at 0, so an answer with no data gives "201: : Remote
// OK".
void CProcDataDlg::OnRemote() {
  console::ConsoleState& state = console::console();
  const auto cobId = static_cast<std::uint16_t>(console::ReadHex(m_cobId));
  std::uint8_t replyLength = 0;
  std::uint8_t reply[OSTREL_PDO_MAX] = {};
  const std::uint16_t result = Ostrel_PdoRemote(state.slot, cobId, &replyLength, reply, state.mode);
  if (!StoreResult(result, "PDO Remote Error, = %d")) return;
  // A length beyond the buffer is the library's fault: the line shows the buffer, no more.
  CString line = console::PdoLine(cobId, std::span(reply, std::min<std::size_t>(replyLength, OSTREL_PDO_MAX)));
  line.Format("%s: Remote OK", line.GetString());
  m_results.AddString(line);
}

void CProcDataDlg::OnClear() { m_results.ResetContent(); }

// Transmit PDOs 1 to 4 of the node on their default COB-IDs. Only new data makes a line; no
// result is stored or shown.
void CProcDataDlg::OnTimer(UINT_PTR nIDEvent) {
  // Only the node ID is read here. The poll reports nothing and never changes lastError.
  const console::ConsoleState& state = console::console();
  std::uint8_t ready = 0;
  std::uint8_t length = 0;
  std::uint8_t data[OSTREL_PDO_MAX]{};  // kept from call to call, as the library leaves it
  for (const std::uint16_t base : kTxPdoBases) {
    // For node 1 this gives 0x181, 0x281, 0x381 and 0x481; for node 127, 0x1FF up to 0x4FF.
    const auto cobId = static_cast<std::uint16_t>(base + state.nodeId);
    const std::uint16_t result = Ostrel_PdoRead(state.slot, cobId, &ready, &length, data, state.mode);
    // A failed read, or one with no new data, adds nothing and goes on to the next PDO.
    if (result != OSTREL_OK || ready == 0) continue;
    CString line = console::PdoLine(cobId, std::span(data, std::min<std::size_t>(length, OSTREL_PDO_MAX)));
    line.Format("%s: Get TxPDO", line.GetString());
    m_results.AddString(line);
  }
  // The base handler runs after the poll, on every timer message.
  CConsoleDlg::OnTimer(nIDEvent);
}

}  // namespace ostrel::procdata
