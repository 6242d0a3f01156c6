/*
 * Builds the DictStore dialog on the shared console dialog from its own settings and template:
 * index and sub-index edits, a length box of 1 to 4, four data-byte edits, SDO Send, Clear and a
 * sorted result list. OnLenSelChange keeps m_dataLength in step with the length box. SDO Send
 * reads every edit as hex and hands the index, sub-index, that length and all four bytes to
 * Ostrel_SdoWrite, with the console state's slot, node and mode. A result that StoreResult lets
 * through adds a line of the reply bytes plus "Write OK" or "Write Abort"; any other code is
 * reported and adds no line.
 */
#include "dictstore/DictStoreDlg.h"

#include <algorithm>
#include <span>

#include "console/ConsoleState.h"
#include "console/ConsoleTemplate.h"
#include "console/HexEntry.h"
#include "ostrel/Ostrel.h"

namespace ostrel::dictstore {
namespace {

using afx::label;
using afx::pushButton;

// Unlike DictFetch, a port configuration string is given. Both it and the open-failure text go to
// the base class as they stand.
const console::ConsoleSettings kSettings{
    .name = "DictStore",
    .nodes = console::NodeModel::SingleNode,
    .timer = console::DialogTimer::None,
    .controls = console::kSingleNodeControls,
    .portConfiguration = "COM1:,115200,N,8,1",
    .openFailure = "Open Com 1 Error",
    .nodeAddKind = 1,
    .shutdownButton = kShutdownButton,
    .addNodeButton = kAddNodeButton,
    .removeNodeButton = kRemoveNodeButton,
    .loadEdsButton = 0,
    .resultList = 0,
    .icon = {0x9B1C2C, 0xFFFFFF, "Wr"},
};

// Shutdown shares Initial Master's rectangle and Remove Node shares Add Node's. The data edits use
// consecutive ids from kDataEdit1 and run left to right.
afx::DialogTemplate dialogTemplate() {
  return console::consoleDialog(  //
      "DictStore", 178, 165,
      {
          label("Slot No.", {17, 10, 26, 8}),
          label("Baud Rate", {11, 24, 32, 8}),
          label("Node ID", {16, 39, 27, 8}),
          console::selector(console::kSlotSelector, {47, 7, 63, 72}),
          console::selector(console::kBaudRateSelector, {47, 22, 63, 72}),
          console::selector(console::kNodeSelector, {47, 37, 63, 72}),
          pushButton(console::kInitialMasterButton, "Initial Master", {116, 21, 54, 13}),
          pushButton(kShutdownButton, "Shutdown", {116, 21, 54, 13}),
          pushButton(kAddNodeButton, "Add Node", {116, 38, 54, 13}),
          pushButton(kRemoveNodeButton, "Remove Node", {116, 38, 54, 13}),
          label("  Index(hex) \n0000 ~ FFFF", {16, 55, 41, 15}),
          label("SubIndex(hex)\n       00 ~ FF", {67, 55, 48, 17}),
          label("Data", {10, 89, 16, 8}),
          label("Len", {135, 61, 12, 8}),
          console::textEdit(kIndexEdit, {11, 71, 46, 12}),
          console::textEdit(kSubIndexEdit, {66, 71, 46, 12}),
          console::selector(kLengthBox, {117, 71, 48, 64}, {"1", "2", "3", "4"}),
          console::textEdit(kDataEdit1, {27, 87, 24, 12}),
          console::textEdit(kDataEdit1 + 1, {53, 87, 24, 12}),
          console::textEdit(kDataEdit1 + 2, {79, 87, 24, 12}),
          console::textEdit(kDataEdit1 + 3, {105, 87, 24, 12}),
          pushButton(kSdoSendButton, "SDO Send", {131, 86, 38, 13}),
          pushButton(kClearButton, "Clear", {116, 150, 54, 13}),
          console::resultList(kResultList, {7, 101, 164, 48}, "Results"),
      });
}

}  // namespace

// The length box's selection-change message keeps m_dataLength current.
BEGIN_MESSAGE_MAP(CDictStoreDlg, console::CConsoleDlg)
ON_BN_CLICKED(kSdoSendButton, OnSdoSend)
ON_BN_CLICKED(kClearButton, OnClear)
ON_CBN_SELCHANGE(kLengthBox, OnLenSelChange)
END_MESSAGE_MAP()

CDictStoreDlg::CDictStoreDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

// m_data[i] is bound to kDataEdit1 + i, so m_data[0] is the leftmost edit and holds the first byte
// sent.
void CDictStoreDlg::DoDataExchange(CDataExchange* pDX) {
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kIndexEdit, m_index);
  DDX_Control(pDX, kSubIndexEdit, m_subIndex);
  DDX_Control(pDX, kLengthBox, m_length);
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, kDataEdit1 + i, m_data[i]);
  DDX_Control(pDX, kSdoSendButton, m_sdoSend);
  DDX_Control(pDX, kClearButton, m_clear);
  DDX_Control(pDX, kResultList, m_results);
}

// The same dialog-wide hex filter as DictFetch: a swallowed key never reaches any edit.
BOOL CDictStoreDlg::PreTranslateMessage(MSG* pMsg) {
  if (console::DropsNonHexKey(pMsg)) return TRUE;
  return CConsoleDlg::PreTranslateMessage(pMsg);
}

// The four data edits go together whatever the data length.
void CDictStoreDlg::EnableSdoControls(bool enable) {
  const BOOL value = enable ? TRUE : FALSE;
  m_length.EnableWindow(value);
  m_removeNode.EnableWindow(value);
  m_sdoSend.EnableWindow(value);
  m_clear.EnableWindow(value);
  m_index.EnableWindow(value);
  m_subIndex.EnableWindow(value);
  for (CEdit& edit : m_data) edit.EnableWindow(value);
}

// CB_SETCURSEL does not send CBN_SELCHANGE, so choosing "1" here does not run OnLenSelChange. It
// agrees with m_dataLength only because that field starts at 1. The defaults 12 34 AB CD are all
// passed, but only the first byte is written at length 1.
void CDictStoreDlg::OnProgramInitDialog() {
  m_length.SendMessage(CB_SETCURSEL, 0);
  m_index.SendMessage(EM_LIMITTEXT, 4);
  m_subIndex.SendMessage(EM_LIMITTEXT, 2);
  for (CEdit& edit : m_data) edit.SendMessage(EM_LIMITTEXT, 2);
  m_index.SetWindowText("1000");
  m_subIndex.SetWindowText("00");
  LPCTSTR defaults[] = {"12", "34", "AB", "CD"};
  for (int i = 0; i < 4; ++i) m_data[i].SetWindowText(defaults[i]);
}

// Box position 0 to 3 maps to length 1 to 4; picking "3", at position 2, gives 3.
void CDictStoreDlg::OnLenSelChange() { m_dataLength = static_cast<std::uint8_t>(m_length.GetCurSel() + 1); }

void CDictStoreDlg::OnSdoSend() {
  console::ConsoleState& state = console::console();
  // An empty edit reads as 0, giving index 0x0000.
  const auto index = static_cast<std::uint16_t>(console::ReadHex(m_index));
  const auto subIndex = static_cast<std::uint8_t>(console::ReadHex(m_subIndex));
  // All four are read whatever the length; the library takes the first m_dataLength, in the
  // order typed.
  std::uint8_t data[4];
  // An emptied data edit reads as 00, as in [12 00 AB CD].
  for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(console::ReadHex(m_data[i]));
  std::uint16_t replyLength = 0;
  std::uint8_t reply[OSTREL_SDO_REPLY_MAX];
  const std::uint16_t result =
      Ostrel_SdoWrite(state.slot, state.nodeId, index, subIndex, m_dataLength, data, &replyLength, reply, state.mode);
  // OSTREL_OK and OSTREL_SDO_ABORTED pass and are kept as the last error. Any other code shows
  // "SDO Write Error, = N" and no line is added.
  if (!StoreResult(result, "SDO Write Error, = %d", true)) return;
  CString line =
      console::SdoLine(index, subIndex, std::span(reply, std::min<std::size_t>(replyLength, OSTREL_SDO_REPLY_MAX)));
  // Every code that passed StoreResult other than OSTREL_OK is labelled an abort.
  line += result == OSTREL_OK ? ": Write OK" : ": Write Abort";
  // Nothing is selected after adding, so the list's selection stays where it was (-1 in the
  // tests).
  m_results.AddString(line);
}

// Only the list is emptied; the edits and the length box keep their values.
void CDictStoreDlg::OnClear() { m_results.ResetContent(); }

}  // namespace ostrel::dictstore
