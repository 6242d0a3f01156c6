#pragma once
// DictFetch: reads one entry of the added node's object dictionary by SDO upload and lists the
// index, sub-index and bytes received.

#include "console/ConsoleDlg.h"

namespace ostrel::dictfetch {

enum DictFetchControl : int {
  kAddNodeButton = 1004,
  kReadSdoButton = 1005,
  kClearButton = 1006,
  kIndexEdit = 1007,
  kShutdownButton = 1008,
  kRemoveNodeButton = 1009,
  kSubIndexEdit = 1010,
  kResultList = 1011,
};

class CDictFetchDlg : public console::CConsoleDlg {
 public:
  CDictFetchDlg();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The SDO controls: Remove Node, Read SDO, Clear and the two edits, switched together.
  void EnableSdoControls(bool enable);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnReadSdo();
  afx_msg void OnClear();
  DECLARE_MESSAGE_MAP()

  void SwitchNodeControls(bool enable) override { EnableSdoControls(enable); }
  void OnProgramInitDialog() override;
  void OnMasterInitSucceeded() override;

 private:
  CButton m_readSdo;
  CButton m_clear;
  CEdit m_index;
  CEdit m_subIndex;
  CListBox m_results;
};

}  // namespace ostrel::dictfetch
