#include "procdata/ProcDataDlg.h"

#include <string>

#include "console/ConsoleTemplate.h"

namespace ostrel::procdata {
namespace {

using afx::label;
using afx::pushButton;

const console::ConsoleSettings kSettings{
    .name = "ProcData",
    .nodes = console::NodeModel::SingleNode,
    .timer = console::DialogTimer::WhileNodeAdded,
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
  for (int i = 0; i < 8; ++i) controls.push_back(afx::named("Data " + std::to_string(i + 1), console::textEdit(kDataEdit1 + i, {11 + 20 * i, 79, 15, 12})));
  controls.push_back(console::resultList(kResultList, {7, 93, 164, 53}, "PDO data"));
  return console::consoleDialog("ProcData", 178, 166, std::move(controls));
}

}  // namespace

BEGIN_MESSAGE_MAP(CProcDataDlg, console::CConsoleDlg)
ON_BN_CLICKED(kShutdownButton, OnShutdown)
ON_BN_CLICKED(kAddNodeButton, OnAddNode)
ON_BN_CLICKED(kRemoveNodeButton, OnRemoveNode)
END_MESSAGE_MAP()

CProcDataDlg::CProcDataDlg() : CConsoleDlg(dialogTemplate(), kSettings) {}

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

}  // namespace ostrel::procdata
