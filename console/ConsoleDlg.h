#pragma once
// The master console that all six programs share: the three selectors, the port, the four
// commands with the node table and the stacked buttons, the dialog timer's start and stop, the
// error box, the wait cursor while any command runs, and the clean-up when the window closes. A
// program's dialog derives from it, gives its ConsoleSettings and template (the console routes
// the program's Shutdown, Add Node and Remove Node buttons by the ids given there), adds the
// message-map entries of its own feature and its steps through the hooks below, which the console
// calls only after its own library call returned 0 and it has switched its controls.

#include <cstdint>
#include <string>

#include "console/ConsoleSettings.h"
#include "console/ConsoleTemplate.h"
#include "platform/afx/Afx.h"

namespace ostrel::console {

class CConsoleDlg : public CDialog {
 public:
  // The dialog's template is registered as template 102 for as long as the dialog exists: one
  // program's dialog at a time.
  CConsoleDlg(afx::DialogTemplate dialogTemplate, const ConsoleSettings& settings);

  BOOL OnInitDialog() override;
  const ConsoleSettings& settings() const { return settings_; }

  // The error box: the message text formatted from format and the code, in a modal box captioned
  // "Error" with one OK button; details, if any, are the reason behind it, shown on request.
  void ReportError(LPCTSTR format, std::uint16_t code, const std::string& details = {});
  // Stores a library result as the last error code and reports it in the error box unless it is
  // 0 or, where a transfer's abort is an outcome, 25; the box's details are the library's reason
  // for it (ErrorDetails.h). True when it was not reported.
  bool StoreResult(std::uint16_t code, LPCTSTR format, bool abortIsOutcome = false);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam) override;

  afx_msg void OnSelchangeSlot();
  afx_msg void OnSelchangeBaudRate();
  afx_msg void OnSelchangeNodeId();
  afx_msg void OnInitialMaster();
  afx_msg void OnShutdown();
  afx_msg void OnAddNode();
  afx_msg void OnRemoveNode();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // The program's node-controls switch (EnablePdoControls, EnableSyncControls, EnableSdoControls).
  virtual void SwitchNodeControls(bool /*enable*/) {}
  // The program's own start-up steps, after the selectors are set.
  virtual void OnProgramInitDialog() {}
  // Right after Ostrel_MasterInit returned 0, before the console switches its controls.
  virtual void OnMasterInitSucceeded() {}
  // After the console's success steps of each command (before the timer starts or stops).
  virtual void OnMasterStarted() {}
  virtual void OnMasterStopped() {}
  virtual void OnNodeAdded() {}
  virtual void OnNodeRemoved() {}
  // Node-table programs: a node was chosen; added tells whether its entry is 1.
  virtual void OnNodeChosen(bool /*added*/) {}

  // The node is added: marked in the node table, the controls switched to the NodeAdded state;
  // Add Node's success steps, before the program's own.
  void ShowNodeAdded();

  CComboBox m_slot;
  CComboBox m_baudRate;
  CComboBox m_nodeId;
  CButton m_initialMaster;
  CButton m_shutdown;
  CButton m_addNode;
  CButton m_removeNode;

 private:
  void OpenPort();
  void FillSelectors();
  // The Slot No. selector's tool tip: each slot's binding and its source (SlotBindings.h).
  void ShowSlotBindings();
  void ChooseFirstNode();
  void EmptyResultList();
  // Switches the console's controls as the program's table states for the state entered.
  void EnterState(ControlState state);

  afx::DialogResource resource_;
  afx::IconImage icon_;
  const ConsoleSettings& settings_;
  HICON m_hIcon;
  CToolTipCtrl m_tips;  // the Slot No. selector's: each slot's bus
};

}  // namespace ostrel::console
