#pragma once
// Metronome: a node's SYNC COB-ID, cyclic SYNC transmission by the master, and the master's SYNC
// table.

#include "console/ConsoleDlg.h"

namespace ostrel::metronome {

enum MetronomeControl : int {
  kShutdownButton = 1004,
  kAddNodeButton = 1005,
  kRemoveNodeButton = 1006,
  kChangeSyncIdButton = 1007,
  kSendSyncButton = 1008,
  kSyncIdEdit = 1009,
  kSyncList = 1010,
  kSyncTimerEdit = 1011,
  kSendTimesEdit = 1012,
};

class CMetronomeDlg : public console::CConsoleDlg {
 public:
  CMetronomeDlg();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The SYNC controls: Change SYNC ID, Send SYNC and the three edits.
  void EnableSyncControls(bool enable);
  // The selected node's SYNC COB-ID into the SYNC ID edit, when the library reports it.
  void ShowNodeSyncId();
  // The master's SYNC table into the list, one line an entry up to the first empty one.
  void ShowSyncList();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnChangeSyncId();
  afx_msg void OnSendSync();
  DECLARE_MESSAGE_MAP()

  void SwitchNodeControls(bool enable) override { EnableSyncControls(enable); }
  void OnProgramInitDialog() override;
  void OnNodeAdded() override { ShowNodeSyncId(); }
  void OnNodeRemoved() override;
  void OnMasterStopped() override;
  void OnNodeChosen(bool added) override;

 private:
  CButton m_changeSyncId;
  CButton m_sendSync;
  CEdit m_syncId;
  CEdit m_syncTimer;
  CEdit m_sendTimes;
  CListBox m_syncList;
};

}  // namespace ostrel::metronome
