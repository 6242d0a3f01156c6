#include "console/ConsoleDlg.h"

#include <array>
#include <utility>

#include "console/ConsoleState.h"
#include "console/ErrorDetails.h"
#include "console/SlotBindings.h"
#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"

namespace ostrel::console {
namespace {

// The bit-rate list in list order: position = bit-rate index. The leading blanks make the sorted
// list's order the numeric one.
struct BitRate {
  LPCTSTR text;
  std::uint16_t nodeValue;
};
constexpr std::array<BitRate, 8> kBitRates{{
    {"    10 kbps", 15},
    {"    20 kbps", 7},
    {"    50 kbps", 3},
    {"  125 kbps", 1},
    {"  250 kbps", 1},
    {"  500 kbps", 0},
    {"  800 kbps", 0},
    {"1000 kbps", 0},
}};

constexpr int kProgramIcon = 128;

void AddEntry(CComboBox& box, const CString& text) {
  box.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
}

}  // namespace

BEGIN_MESSAGE_MAP(CConsoleDlg, CDialog)
ON_BN_CLICKED(kInitialMasterButton, OnInitialMaster)
// Each program places these three under ids of its own.
ON_BN_CLICKED_ID_OF(settings_.shutdownButton, OnShutdown)
ON_BN_CLICKED_ID_OF(settings_.addNodeButton, OnAddNode)
ON_BN_CLICKED_ID_OF(settings_.removeNodeButton, OnRemoveNode)
ON_CBN_SELCHANGE(kSlotSelector, OnSelchangeSlot)
ON_CBN_SELCHANGE(kBaudRateSelector, OnSelchangeBaudRate)
ON_CBN_SELCHANGE(kNodeSelector, OnSelchangeNodeId)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CConsoleDlg::CConsoleDlg(afx::DialogTemplate dialogTemplate, const ConsoleSettings& settings)
    : CDialog(kDialogTemplateId),
      resource_(kDialogTemplateId, std::move(dialogTemplate)),
      icon_(kProgramIcon, settings.icon),
      settings_(settings),
      m_hIcon(LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kProgramIcon))) {}

void CConsoleDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kSlotSelector, m_slot);
  DDX_Control(pDX, kBaudRateSelector, m_baudRate);
  DDX_Control(pDX, kNodeSelector, m_nodeId);
  DDX_Control(pDX, kInitialMasterButton, m_initialMaster);
  DDX_Control(pDX, settings_.shutdownButton, m_shutdown);
  if (settings_.addNodeButton) DDX_Control(pDX, settings_.addNodeButton, m_addNode);
  if (settings_.removeNodeButton) DDX_Control(pDX, settings_.removeNodeButton, m_removeNode);
}

// Any button or selection of any program may wait on the library — seconds for a node that does
// not answer, an SDO timeout — without taking input: the wait cursor shows until its handler
// returns (an error box meanwhile shows the normal one).
BOOL CConsoleDlg::OnWndMsg(UINT message, WPARAM wParam) {
  if (message != WM_COMMAND) return CDialog::OnWndMsg(message, wParam);
  const CWaitCursor wait;
  return CDialog::OnWndMsg(message, wParam);
}

BOOL CConsoleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  if (settings_.nodes == NodeModel::None) OpenPort();
  EnterState(ControlState::Opened);

  FillSelectors();
  ShowSlotBindings();
  m_slot.SendMessage(CB_SETCURSEL, 0);
  m_baudRate.SendMessage(CB_SETCURSEL, 0);
  m_nodeId.SendMessage(CB_SETCURSEL, 0);

  OnProgramInitDialog();
  if (settings_.nodes != NodeModel::None) OpenPort();
  return TRUE;
}

void CConsoleDlg::FillSelectors() {
  CString text;
  for (int slot = 0; slot <= 7; ++slot) {
    text.Format("%d", slot);
    AddEntry(m_slot, text);
  }
  for (int node = 1; node <= 127; ++node) {
    text.Format(node < 10 ? "    %d" : node < 100 ? "  %d" : "%d", node);
    AddEntry(m_nodeId, text);
  }
  for (const BitRate& rate : kBitRates) AddEntry(m_baudRate, rate.text);
}

// The port stays open for the whole run, whatever uart_Open answered: Initial Master passes the
// handle on, -1 included, and the library says what it makes of it.
void CConsoleDlg::OpenPort() {
  console().port = uart_Open(settings_.portConfiguration);
  if (console().port == -1 && settings_.openFailure) {
    console().message.Format("%s", settings_.openFailure);
    MessageBox(console().message, "Error", MB_OK);
  }
}

void CConsoleDlg::ReportError(LPCTSTR format, std::uint16_t code, const std::string& details) {
  console().message.Format(format, static_cast<unsigned>(code));
  MessageBox(console().message, "Error", MB_OK, details.c_str());
}

bool CConsoleDlg::StoreResult(std::uint16_t code, LPCTSTR format, bool abortIsOutcome) {
  console().lastError = code;
  if (code == OSTREL_OK || (abortIsOutcome && code == OSTREL_SDO_ABORTED)) return true;
  ReportError(format, code, ErrorDetails(console().slot, code));
  return false;
}

void CConsoleDlg::OnSelchangeSlot() { console().slot = static_cast<std::uint8_t>(m_slot.GetCurSel()); }

void CConsoleDlg::OnSelchangeBaudRate() {
  console().bitRateIndex = static_cast<std::uint8_t>(m_baudRate.GetCurSel());
  if (settings_.nodes != NodeModel::None && console().bitRateIndex < kBitRates.size())
    console().nodeValue = kBitRates[console().bitRateIndex].nodeValue;
}

void CConsoleDlg::OnSelchangeNodeId() {
  console().nodeId = static_cast<std::uint8_t>(m_nodeId.GetCurSel() + 1);
  if (settings_.nodes != NodeModel::NodeTable) return;
  const bool added = console().nodeTable[console().nodeId & 0x7F] == 1;
  EnterState(added ? ControlState::NodeAdded : ControlState::NodeRemoved);
  OnNodeChosen(added);
}

void CConsoleDlg::EnterState(ControlState state) {
  const ControlRow& row = rowOf(settings_.controls, state);
  const auto apply = [](CWnd* control, ControlLook look) {
    if (!control) return;
    if (look.enabled != Switch::Kept) control->EnableWindow(look.enabled == Switch::On);
    if (look.shown != Switch::Kept) control->ShowWindow(look.shown == Switch::On ? SW_SHOW : SW_HIDE);
  };
  // A program without Add Node or Remove Node has no such control to switch.
  const auto button = [](int id, CWnd& control) { return id ? &control : nullptr; };
  apply(&m_slot, row.slot);
  apply(&m_baudRate, row.baudRate);
  apply(&m_nodeId, row.nodeId);
  apply(&m_initialMaster, row.initialMaster);
  apply(&m_shutdown, row.shutdown);
  apply(button(settings_.addNodeButton, m_addNode), row.addNode);
  apply(GetDlgItem(settings_.loadEdsButton), row.addNode);
  apply(button(settings_.removeNodeButton, m_removeNode), row.removeNode);
  if (row.nodeControls != Switch::Kept) SwitchNodeControls(row.nodeControls == Switch::On);
  if (row.emptiesResultList) EmptyResultList();
}

void CConsoleDlg::ChooseFirstNode() {
  m_nodeId.SendMessage(CB_SETCURSEL, 0);
  console().nodeId = 1;
}

void CConsoleDlg::EmptyResultList() {
  if (CWnd* list = GetDlgItem(settings_.resultList)) list->SendMessage(LB_RESETCONTENT);
}

// Looked up again as each Initial Master looks them up: a slots.conf edited meanwhile shows.
void CConsoleDlg::ShowSlotBindings() { m_tips.AddTool(&m_slot, SlotBindingsTip(m_slot.GetCount()).c_str()); }

void CConsoleDlg::OnInitialMaster() {
  ShowSlotBindings();
  ConsoleState& state = console();
  const std::uint8_t ownNodeId = settings_.nodes == NodeModel::None ? state.nodeId : 0;
  if (!StoreResult(Ostrel_MasterInit(state.slot, state.port, ownNodeId, state.bitRateIndex, state.mode),
                   "Initial Error, = %d"))
    return;
  OnMasterInitSucceeded();
  EnterState(ControlState::MasterStarted);
  OnMasterStarted();
  if (settings_.timer == DialogTimer::WhileMasterRuns) SetTimer(kDialogTimerId, kDialogTimerPeriod_ms, nullptr);
}

void CConsoleDlg::OnShutdown() {
  ConsoleState& state = console();
  if (settings_.timer == DialogTimer::WhileNodeAdded) {
    KillTimer(kDialogTimerId);
    Sleep(kDialogTimerPeriod_ms);
    if (!StoreResult(Ostrel_MasterShutdown(state.slot), "Shutdown Error, = %d")) {
      // Started again whether or not it ran before: the poll goes on behind a master that runs.
      SetTimer(kDialogTimerId, kDialogTimerPeriod_ms, nullptr);
      return;
    }
  } else if (!StoreResult(Ostrel_MasterShutdown(state.slot), "Shutdown Error, = %d")) {
    return;
  }

  EnterState(ControlState::MasterStopped);
  // A single node's choice stays; the node table's (and the master ID) starts again at 1.
  if (settings_.nodes != NodeModel::SingleNode) ChooseFirstNode();
  OnMasterStopped();
  state.nodeTable.fill(0);
  if (settings_.timer == DialogTimer::WhileMasterRuns) KillTimer(kDialogTimerId);
}

void CConsoleDlg::OnAddNode() {
  ConsoleState& state = console();
  if (!StoreResult(Ostrel_NodeAdd(state.slot, state.nodeId, settings_.nodeAddKind, state.nodeValue,
                                  kNodeAddResponseUnit, state.mode),
                   "AddNode Error, = %d"))
    return;
  ShowNodeAdded();
  OnNodeAdded();
  if (settings_.timer == DialogTimer::WhileNodeAdded) SetTimer(kDialogTimerId, kDialogTimerPeriod_ms, nullptr);
}

void CConsoleDlg::ShowNodeAdded() {
  if (settings_.nodes == NodeModel::NodeTable) console().nodeTable[console().nodeId & 0x7F] = 1;
  EnterState(ControlState::NodeAdded);
}

void CConsoleDlg::OnRemoveNode() {
  ConsoleState& state = console();
  if (!StoreResult(Ostrel_NodeRemove(state.slot, state.nodeId, state.mode), "RemoveNode Error, = %d")) return;
  if (settings_.timer == DialogTimer::WhileNodeAdded) KillTimer(kDialogTimerId);
  if (settings_.nodes == NodeModel::NodeTable) state.nodeTable[state.nodeId & 0x7F] = 0;
  // The monitor's timer keeps running: its passes go on asking about the chosen node.
  EnterState(ControlState::NodeRemoved);
  OnNodeRemoved();
}

void CConsoleDlg::OnDestroy() {
  CDialog::OnDestroy();
  if (settings_.nodes == NodeModel::None) {
    // The module's device side keeps serving until the process ends; the library stops it then.
    uart_Close(console().port);
    return;
  }
  if (settings_.timer == DialogTimer::WhileNodeAdded) {
    KillTimer(kDialogTimerId);
    Sleep(kDialogTimerPeriod_ms);
  }
  Ostrel_MasterShutdown(console().slot);
}

}  // namespace ostrel::console
