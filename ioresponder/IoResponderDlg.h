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
  DECLARE_MESSAGE_MAP()

 private:
  CButton m_clear;
  CListBox m_events;
};

}  // namespace ostrel::ioresponder
