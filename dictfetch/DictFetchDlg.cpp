/*
 * Builds the DictFetch dialog on the shared console dialog by handing it a settings block and a
 * template: selectors, index and sub-index edits, Read SDO, Clear and a sorted result list. After
 * the master starts at rate index 0, the library's SDO and supervision timeouts are stretched.
 * Read SDO reads both edits as hex and calls Ostrel_SdoRead for the console state's slot, node and
 * mode. A result that StoreResult lets through adds a line of index, sub-index and received bytes;
 * any other code is reported instead. The base class switches the SDO controls through
 * SwitchNodeControls.
 */
#include "dictfetch/DictFetchDlg.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "console/ConsoleState.h"
#include "console/ConsoleTemplate.h"
#include "console/HexEntry.h"
#include "ostrel/Ostrel.h"

namespace ostrel::dictfetch {
namespace {

using afx::label;
using afx::pushButton;

// The button ids tell the base class which of this dialog's controls are Shutdown, Add Node and
// Remove Node. The port text and the open-failure message are handed to the base class as they
// stand.
const console::ConsoleSettings kSettings{
    .name = "DictFetch",
    .nodes = console::NodeModel::SingleNode,
    .timer = console::DialogTimer::None,
    .controls = console::kSingleNodeControls,
    .portConfiguration = "",
    .openFailure = "Open Com 0 Error",
    .nodeAddKind = 1,
    .shutdownButton = kShutdownButton,
    .addNodeButton = kAddNodeButton,
    .removeNodeButton = kRemoveNodeButton,
    .loadEdsButton = 0,
    .resultList = 0,
    .icon = {0x1C3F8A, 0xFFFFFF, "Rd"},
};

// Shutdown takes the same rectangle as Initial Master, and Remove Node the same as Add Node, so
// each pair occupies one place on the dialog.
afx::DialogTemplate dialogTemplate() {
  return console::consoleDialog(  //
      "DictFetch", 179, 166,
      {
          label("Slot No.", {16, 9, 25, 8}),
          label("Baud Rate", {7, 24, 32, 8}),
          label("Node ID", {15, 40, 27, 10}),
          label(" Index(hex) 0000 ~ FFFF", {17, 60, 40, 18}),
          label("Sub-Index(hex)     00 ~ FF", {68, 61, 42, 17}),
          console::selector(console::kSlotSelector, {47, 7, 63, 58}),
          console::selector(console::kBaudRateSelector, {47, 23, 63, 67}),
          console::selector(console::kNodeSelector, {47, 39, 63, 70}),
          pushButton(console::kInitialMasterButton, "Initial Master", {116, 21, 54, 13}),
          pushButton(kAddNodeButton, "Add Node", {116, 38, 54, 13}),
          pushButton(kReadSdoButton, "Read SDO", {116, 77, 54, 13}),
          pushButton(kClearButton, "Clear", {116, 150, 54, 13}),
          pushButton(kShutdownButton, "Shutdown", {116, 21, 54, 13}),
          pushButton(kRemoveNodeButton, "Remove Node", {116, 38, 54, 13}),
          console::textEdit(kIndexEdit, {7, 78, 52, 12}),
          console::textEdit(kSubIndexEdit, {69, 78, 40, 12}),
          console::resultList(kResultList, {7, 92, 165, 58}, "Results"),
      });
}

// The slow-rate tuning at 10 kbit/s: SDO timeout and node supervision time in ms.
constexpr std::uint16_t kSlowSdoTimeout_ms = 3000;
constexpr std::uint16_t kSlowSupervision_ms = 2816;

}  // namespace

// Only Read SDO and Clear are routed here. Any other command falls through to CConsoleDlg's map.
BEGIN_MESSAGE_MAP(CDictFetchDlg, console::CConsoleDlg)
ON_BN_CLICKED(kReadSdoButton, OnReadSdo)
ON_BN_CLICKED(kClearButton, OnClear)
END_MESSAGE_MAP()

CDictFetchDlg::CDictFetchDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

// The base class binds its controls first, including m_removeNode, which EnableSdoControls also
// switches. This dialog's own controls are bound after it.
void CDictFetchDlg::DoDataExchange(CDataExchange* pDX) {
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kReadSdoButton, m_readSdo);
  DDX_Control(pDX, kClearButton, m_clear);
  DDX_Control(pDX, kIndexEdit, m_index);
  DDX_Control(pDX, kSubIndexEdit, m_subIndex);
  DDX_Control(pDX, kResultList, m_results);
}

// Every key message meets the hex filter first, and returning TRUE swallows it before any control
// sees it. The tests show this covers the selectors' edit fields too, and that Ctrl+V is dropped.
BOOL CDictFetchDlg::PreTranslateMessage(MSG* pMsg) {
  if (console::DropsNonHexKey(pMsg)) return TRUE;
  return CConsoleDlg::PreTranslateMessage(pMsg);
}

void CDictFetchDlg::EnableSdoControls(bool enable) {
  const BOOL value = enable ? TRUE : FALSE;
  m_removeNode.EnableWindow(value);
  m_readSdo.EnableWindow(value);
  m_clear.EnableWindow(value);
  m_index.EnableWindow(value);
  m_subIndex.EnableWindow(value);
}

// The limits match the ranges: four hex digits for an index 0000 to FFFF and two for a sub-index
// 00 to FF. That way the casts in OnReadSdo keep every digit typed.
void CDictFetchDlg::OnProgramInitDialog() {
  m_index.SendMessage(EM_LIMITTEXT, 4);
  m_subIndex.SendMessage(EM_LIMITTEXT, 2);
  m_index.SetWindowText("1000");
  m_subIndex.SetWindowText("00");
}

// Only rate index 0 is tuned; every other rate keeps the library's own timeouts.
void CDictFetchDlg::OnMasterInitSucceeded() {
  // At 10 kbit/s a segmented answer takes seconds: the library's timeouts are stretched.
  if (console::console().bitRateIndex == 0)
    Ostrel_SlowRateTune(console::console().slot, kSlowSdoTimeout_ms, kSlowSupervision_ms);
}

void CDictFetchDlg::OnReadSdo() {
  console::ConsoleState& state = console::console();
  // An empty edit reads as 0, so the tests see index 0x0000 after every character is dropped.
  const auto index = static_cast<std::uint16_t>(console::ReadHex(m_index));
  const auto subIndex = static_cast<std::uint8_t>(console::ReadHex(m_subIndex));
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX];
  const std::uint16_t result = Ostrel_SdoRead(state.slot, state.nodeId, index, subIndex, &length, data, state.mode);
  // As the tests show, the result is kept as the console's last error. OSTREL_OK and
  // OSTREL_SDO_ABORTED pass on. Any other code shows a box such as "SDO Read Error, = 5" and adds
  // no line.
  if (!StoreResult(result, "SDO Read Error, = %d", true)) return;
  // The buffer's end bounds the line whatever length the library reports.
  CString line =
      console::SdoLine(index, subIndex, std::span(data, std::min<std::uint32_t>(length, OSTREL_SDO_READ_MAX)));
  // For an abort the bytes are the abort code, least significant first, e.g. "5FFF-00: 00 00 02 06
  // : Read Abort".
  if (result == OSTREL_SDO_ABORTED) line.Format("%s: Read Abort", line.GetString());
  // The list keeps its lines sorted, so AddString returns wherever the line landed. Selecting that
  // position highlights the newest line.
  const int position = m_results.AddString(line);
  m_results.SetCurSel(position);
}

// Only the list is emptied; the edits keep their text.
void CDictFetchDlg::OnClear() { m_results.ResetContent(); }

}  // namespace ostrel::dictfetch
