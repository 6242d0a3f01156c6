#pragma once
// DictStore: writes one to four bytes to an entry of the added node's object dictionary by SDO
// download and lists the index, sub-index and the library's reply.

#include <cstdint>

#include "console/ConsoleDlg.h"

namespace ostrel::dictstore {

enum DictStoreControl : int {
  kShutdownButton = 1004,
  kAddNodeButton = 1005,
  kRemoveNodeButton = 1006,
  kIndexEdit = 1007,
  kSubIndexEdit = 1008,
  kLengthBox = 1009,
  kDataEdit1 = 1010,  // … kDataEdit1 + 3: data bytes 1 to 4
  kSdoSendButton = 1014,
  kClearButton = 1015,
  kResultList = 1016,
};

class CDictStoreDlg : public console::CConsoleDlg {
 public:
  CDictStoreDlg();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The SDO controls: the length box, Remove Node, SDO Send, Clear and the six edits.
  void EnableSdoControls(bool enable);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSdoSend();
  afx_msg void OnClear();
  afx_msg void OnLenSelChange();
  DECLARE_MESSAGE_MAP()

  void SwitchNodeControls(bool enable) override { EnableSdoControls(enable); }
  void OnProgramInitDialog() override;

 private:
  std::uint8_t m_dataLength = 1;  // always the length box's position + 1
  CEdit m_index;
  CEdit m_subIndex;
  CComboBox m_length;
  CEdit m_data[4];
  CButton m_sdoSend;
  CButton m_clear;
  CListBox m_results;
};

}  // namespace ostrel::dictstore
