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

  // The SYNC controls: Change SYNC ID, Send SYNC and the three edits.
  void EnableSyncControls(bool enable);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

  void SwitchNodeControls(bool enable) override { EnableSyncControls(enable); }

 private:
  CButton m_changeSyncId;
  CButton m_sendSync;
  CEdit m_syncId;
  CEdit m_syncTimer;
  CEdit m_sendTimes;
  CListBox m_syncList;
};

}  // namespace ostrel::metronome
