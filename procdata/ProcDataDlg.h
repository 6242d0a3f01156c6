#pragma once
// ProcData: writes PDOs of one to eight bytes, sends remote requests and polls the added node's
// transmit PDOs.

#include <cstdint>

#include "console/ConsoleDlg.h"

namespace ostrel::procdata {

enum ProcDataControl : int {
  kShutdownButton = 1004,
  kAddNodeButton = 1005,
  kRemoveNodeButton = 1006,
  kClearButton = 1007,
  kRemoteButton = 1008,
  kPdoWriteButton = 1009,
  kLengthBox = 1010,
  kCobIdEdit = 1011,
  kDataEdit1 = 1012,  // … kDataEdit1 + 7: data bytes 1 to 8
  kResultList = 1020,
};

class CProcDataDlg : public console::CConsoleDlg {
 public:
  CProcDataDlg();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The PDO controls: Remove Node, PDO Write, Remote, Clear, the COB-ID edit, the length box and
  // the eight data edits.
  void EnablePdoControls(bool enable);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPdoWrite();
  afx_msg void OnRemote();
  afx_msg void OnClear();
  afx_msg void OnLenSelChange();
  // One poll of the node's four transmit PDOs per timer message.
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  void SwitchNodeControls(bool enable) override { EnablePdoControls(enable); }
  void OnProgramInitDialog() override;

 private:
  std::uint8_t m_dataLength = 8;  // always the length box's position + 1
  CButton m_pdoWrite;
  CButton m_remote;
  CButton m_clear;
  CEdit m_cobId;
  CComboBox m_length;
  CEdit m_data[8];
  CListBox m_results;
};

}  // namespace ostrel::procdata
