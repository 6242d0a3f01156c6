#include "metronome/MetronomeDlg.h"

#include "console/ConsoleTemplate.h"

namespace ostrel::metronome {
namespace {

using afx::label;
using afx::pushButton;

const console::ConsoleSettings kSettings{
    .name = "Metronome",
    .nodes = console::NodeModel::NodeTable,
    .timer = console::DialogTimer::None,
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
          afx::named("SYNC list", afx::listBox(kSyncList, {7, 103, 163, 56}, LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP)),
      });
}

}  // namespace

BEGIN_MESSAGE_MAP(CMetronomeDlg, console::CConsoleDlg)
ON_BN_CLICKED(kShutdownButton, OnShutdown)
ON_BN_CLICKED(kAddNodeButton, OnAddNode)
ON_BN_CLICKED(kRemoveNodeButton, OnRemoveNode)
END_MESSAGE_MAP()

CMetronomeDlg::CMetronomeDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

void CMetronomeDlg::DoDataExchange(CDataExchange* pDX) {
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChangeSyncIdButton, m_changeSyncId);
  DDX_Control(pDX, kSendSyncButton, m_sendSync);
  DDX_Control(pDX, kSyncIdEdit, m_syncId);
  DDX_Control(pDX, kSyncTimerEdit, m_syncTimer);
  DDX_Control(pDX, kSendTimesEdit, m_sendTimes);
  DDX_Control(pDX, kSyncList, m_syncList);
}

void CMetronomeDlg::EnableSyncControls(bool enable) {
  const BOOL value = enable ? TRUE : FALSE;
  m_changeSyncId.EnableWindow(value);
  m_sendSync.EnableWindow(value);
  m_syncId.EnableWindow(value);
  m_syncTimer.EnableWindow(value);
  m_sendTimes.EnableWindow(value);
}

}  // namespace ostrel::metronome
