/*
 * Builds the IoResponder dialog and, once the master has started, installs the four request
 * handlers and declares the module's receive and transmit PDO 1. The handlers may run off the
 * dialog's thread. Each leaves its event line in the pending slot, where it replaces any line not
 * yet taken. On each tick, the dialog's timer moves the waiting line into the Events list. The
 * tests show that the timer runs only while the master runs. Clear empties the list but leaves a
 * waiting line in place, so it still shows at the next tick.
 */
#include "ioresponder/IoResponderDlg.h"

#include <cstdint>

#include "console/ConsoleState.h"
#include "console/ConsoleTemplate.h"
#include "ioresponder/PendingLine.h"
#include "ioresponder/RequestHandlers.h"
#include "ostrel/Ostrel.h"

namespace ostrel::ioresponder {
namespace {

using afx::label;
using afx::pushButton;

// The port's result is not looked at: the module works as a device whatever it answered.
const console::ConsoleSettings kSettings{
    .name = "IoResponder",
    .nodes = console::NodeModel::None,
    .timer = console::DialogTimer::WhileMasterRuns,
    .controls = console::kDeviceControls,
    .portConfiguration = "",
    .openFailure = nullptr,
    .nodeAddKind = 0,
    .shutdownButton = kShutdownButton,
    .addNodeButton = 0,
    .removeNodeButton = 0,
    .loadEdsButton = 0,
    .resultList = kEventList,
    .icon = {0x8A4B0F, 0xFFFFFF, "IO"},
};

// Initial Master and Shutdown share one rectangle. The Events list has LBS_SORT, so lines are
// placed in text order, not in arrival order.
afx::DialogTemplate dialogTemplate() {
  return console::consoleDialog(  //
      "IoResponder", 178, 166,
      {
          label("Slot No.", {16, 9, 26, 8}),
          label("Baud Rate", {9, 24, 32, 8}),
          label("Master ID", {9, 38, 31, 8}),
          console::selector(console::kSlotSelector, {47, 7, 63, 68}),
          console::selector(console::kBaudRateSelector, {47, 22, 63, 68}),
          console::selector(console::kNodeSelector, {47, 37, 63, 68}),
          pushButton(console::kInitialMasterButton, "Initial Master", {116, 38, 54, 13}),
          pushButton(kShutdownButton, "Shutdown", {116, 38, 54, 13}),
          pushButton(kClearButton, "Clear", {116, 149, 54, 13}),
          afx::named("Events",
                     afx::listBox(kEventList, {7, 53, 164, 94}, LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP)),
      });
}

}  // namespace

BEGIN_MESSAGE_MAP(CIoResponderDlg, console::CConsoleDlg)
ON_BN_CLICKED(kClearButton, OnClear)
ON_WM_TIMER()
END_MESSAGE_MAP()

CIoResponderDlg::CIoResponderDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

void CIoResponderDlg::DoDataExchange(CDataExchange* pDX) {
  // The base class binds its own controls first; then the Clear button and the Events list are
  // bound to their members.
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kClearButton, m_clear);
  DDX_Control(pDX, kEventList, m_events);
}

// Every step runs whatever the ones before returned; a failed install is reported in its own box.
void CIoResponderDlg::OnMasterStarted() {
  const console::ConsoleState& state = console::console();
  const std::uint8_t slot = state.slot;
  const std::uint8_t masterId = state.nodeId;
  // COB-ID is base plus master ID, so master ID 1 gives 0x201 for the receive PDO (direction 0)
  // and 0x181 for the transmit PDO (direction 1). The install's result is not passed to
  // StoreResult, so no box ever reports it.
  const auto declarePdo1 = [&](std::uint16_t cobIdBase, std::uint8_t direction) {
    Ostrel_PdoInstall(slot, masterId, static_cast<std::uint16_t>(cobIdBase + masterId), direction, 1, 255, 0, 0,
                      nullptr, state.mode);
  };
  StoreResult(Ostrel_SdoReadIsrInstall(slot, ReadSdoIsr), "Install Read SDO ISR Error, = %d");
  StoreResult(Ostrel_SdoWriteIsrInstall(slot, WriteSdoIsr), "Install Write SDO ISR Error, = %d");
  StoreResult(Ostrel_OutputPdoIsrInstall(slot, OutputPdoIsr), "Install output PDO ISR Error, = %d");
  // Each PDO handler is installed before the PDO it serves is declared. This is the exact call
  // order the start test expects.
  declarePdo1(0x200, 0);
  StoreResult(Ostrel_RemotePdoIsrInstall(slot, RemotePdoIsr), "Install remote PDO ISR Error, = %d");
  declarePdo1(0x180, 1);
}

void CIoResponderDlg::OnTimer(UINT_PTR nIDEvent) {
  // At most one line reaches the list per tick; an empty take adds nothing.
  const CString line = TakePendingLine();
  if (!line.IsEmpty()) m_events.AddString(line);
  CConsoleDlg::OnTimer(nIDEvent);
}

// Only the list is emptied: a line still waiting in the slot reaches the list at the next tick.
void CIoResponderDlg::OnClear() { m_events.ResetContent(); }

}  // namespace ostrel::ioresponder
