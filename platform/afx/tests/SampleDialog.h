#pragma once
// A dialog of the tests' own, laid out like the programs' consoles: three sorted selectors with
// their labels, a limited edit, a sorted list, Start over Stop and Add + Load over Remove, a
// timer, a handler that keeps the thread busy, a question box and a file dialog. It writes what
// reaches its handlers to `events`, and every character its PreTranslateMessage sees to
// `typed`.

#include <string>
#include <utility>
#include <vector>

#include "platform/afx/Afx.h"

namespace ostrel::afx::tests {

inline constexpr UINT kSampleTemplate = 900;
inline constexpr UINT_PTR kTick = 123;

enum SampleControl : int {
  kSlot = 1000,
  kRate = 1001,
  kNode = 1002,
  kStart = 1003,
  kStop = 1004,
  kAdd = 1005,
  kLoad = 1006,
  kRemove = 1008,
  kCode = 1010,
  kLines = 1011,
  kBusy = 1012,
  kAsk = 1013,
  kOpen = 1014,
};

class SampleDlg : public CDialog {
 public:
  SampleDlg();
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  std::vector<std::string> events;
  std::vector<std::pair<int, char32_t>> typed;  // control id, character
  std::u32string swallow = U"x";                // the characters the filter drops

  CComboBox m_slot;
  CComboBox m_rate;
  CComboBox m_node;
  CButton m_start;
  CButton m_add;
  CButton m_load;
  CEdit m_code;
  CListBox m_lines;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelchangeNode();
  afx_msg void OnSelchangeLines();
  afx_msg void OnStart();
  afx_msg void OnStop();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnBusy();
  afx_msg void OnAsk();
  afx_msg void OnOpen();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  HICON m_icon;
};

}  // namespace ostrel::afx::tests
