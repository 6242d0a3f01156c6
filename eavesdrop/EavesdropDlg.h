#pragma once
// Eavesdrop: the master in listen mode, watching the selected node's NMT state, emergencies and
// PDO data.

#include "console/ConsoleDlg.h"

namespace ostrel::eavesdrop {

enum EavesdropControl : int {
  kShutdownButton = 1004,
  kAddNodeButton = 1005,
  kLoadEdsButton = 1006,
  kMonitorList = 1007,
  kRemoveNodeButton = 1008,
};

class CEavesdropDlg : public console::CConsoleDlg {
 public:
  CEavesdropDlg();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

 private:
  CButton m_loadEds;
  CListBox m_monitor;
};

}  // namespace ostrel::eavesdrop
