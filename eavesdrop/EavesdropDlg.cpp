#include "eavesdrop/EavesdropDlg.h"

#include "console/ConsoleTemplate.h"

namespace ostrel::eavesdrop {
namespace {

using afx::label;
using afx::pushButton;

const console::ConsoleSettings kSettings{
    .name = "Eavesdrop",
    .nodes = console::NodeModel::NodeTable,
    .timer = console::DialogTimer::WhileMasterRuns,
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

}  // namespace

BEGIN_MESSAGE_MAP(CEavesdropDlg, console::CConsoleDlg)
ON_BN_CLICKED(kShutdownButton, OnShutdown)
ON_BN_CLICKED(kAddNodeButton, OnAddNode)
ON_BN_CLICKED(kRemoveNodeButton, OnRemoveNode)
END_MESSAGE_MAP()

CEavesdropDlg::CEavesdropDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

void CEavesdropDlg::DoDataExchange(CDataExchange* pDX) {
  CConsoleDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kLoadEdsButton, m_loadEds);
  DDX_Control(pDX, kMonitorList, m_monitor);
}

}  // namespace ostrel::eavesdrop
