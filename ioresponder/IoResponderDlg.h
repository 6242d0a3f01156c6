#pragma once
// IoResponder: the module as a CANopen device under the master ID, answering SDO and PDO
// requests with the controller's digital I/O and listing each event.

#include "console/ConsoleDlg.h"

namespace ostrel::ioresponder {

enum IoResponderControl : int {
  kShutdownButton = 1004,
  kClearButton = 1005,
  kEventList = 1006,
};

class CIoResponderDlg : public console::CConsoleDlg {
 public:
  CIoResponderDlg();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnClear();
  // Moves the pending event line, if any, into the list.
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  // The request handlers installed and the module's two PDOs declared, once the master runs.
  void OnMasterStarted() override;

 private:
  CButton m_clear;
  CListBox m_events;
};

}  // namespace ostrel::ioresponder
