#pragma once
// Control wrappers, bound to a dialog's controls by DDX_Control. Their member functions are
// shorthands for the class messages (CB_, LB_, EM_) that SendMessage sends as well.

#include "platform/afx/Wnd.h"

class CButton : public CWnd {
 public:
  bool wraps(ostrel::afx::ControlKind kind) const override;
};

class CEdit : public CWnd {
 public:
  // EM_LIMITTEXT: the characters the user may type or paste; 0 for no limit.
  void LimitText(int nChars = 0);
  bool wraps(ostrel::afx::ControlKind kind) const override;
};

class CComboBox : public CWnd {
 public:
  // The index where the box put the string (its sorted place with CBS_SORT), or CB_ERR.
  int AddString(LPCTSTR lpszString);
  // Sends no CBN_SELCHANGE. -1, or an index out of range, selects nothing and answers CB_ERR.
  int SetCurSel(int nSelect);
  int GetCurSel() const;  // CB_ERR: nothing selected
  void ResetContent();
  int GetCount() const;
  bool wraps(ostrel::afx::ControlKind kind) const override;
};

class CListBox : public CWnd {
 public:
  // The index where the box put the string (its sorted place with LBS_SORT), or LB_ERR.
  int AddString(LPCTSTR lpszString);
  // Sends no LBN_SELCHANGE. -1, or an index out of range, selects nothing and answers LB_ERR.
  int SetCurSel(int nSelect);
  int GetCurSel() const;  // LB_ERR: nothing selected
  void ResetContent();
  int GetCount() const;
  bool wraps(ostrel::afx::ControlKind kind) const override;
};

// The tool tips of a dialog's controls. Each tip is kept with its control: the Qt realisation
// shows it while the pointer rests there and gives it to assistive technology after the control id.
class CToolTipCtrl {
 public:
  // Sets the tip of pWnd's control; a later call replaces it. FALSE for no control.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText);
};
