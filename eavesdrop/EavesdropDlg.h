#pragma once
// Eavesdrop: the master in listen mode, watching the selected node's NMT state, emergencies and
// PDO data.

#include <cstddef>

#include "console/ConsoleDlg.h"

namespace ostrel::eavesdrop {

enum EavesdropControl : int {
  kShutdownButton = 1004,
  kAddNodeButton = 1005,
  kLoadEdsButton = 1006,
  kMonitorList = 1007,
  kRemoveNodeButton = 1008,
};

// The longest EDS path, in bytes of its 8-bit form, that the library is handed.
inline constexpr std::size_t kEdsPathMax = 99;

class CEavesdropDlg : public console::CConsoleDlg {
 public:
  CEavesdropDlg();

  // One monitor pass: the list rebuilt with the node's NMT state, its last EMCY and the data of
  // its receive and transmit PDOs. Shows no message; stores every result as the last error code.
  void RefreshMonitor();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnLoadEds();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  // Listen mode, once the master runs.
  void OnMasterStarted() override;
  // The node's EMCY COB-ID and the eight PDOs of the listen-mode table.
  void OnNodeAdded() override;
  void OnNodeChosen(bool added) override;

 private:
  CButton m_loadEds;
  CListBox m_monitor;
};

}  // namespace ostrel::eavesdrop
