#pragma once
// Message maps: static tables of (message, notification, control id, handler) that route what a
// dialog receives to its members, declared as the programs do:
//
//   class CMyDlg : public CDialog {
//     ...
//     afx_msg void OnInitialMaster();
//     afx_msg void OnTimer(UINT_PTR nIDEvent);
//     DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_BN_CLICKED(1003, OnInitialMaster)
//     ON_CBN_SELCHANGE(1000, OnSelchangeSlot)
//     ON_WM_TIMER()
//     ON_WM_DESTROY()
//   END_MESSAGE_MAP()
//
// A shared dialog whose derived dialogs place a button under ids of their own routes it with
// ON_BN_CLICKED_ID_OF(expression, OnX): the expression, evaluated on the dialog as each message
// arrives, gives the id (0: no such button).
//
// A class's table is searched before its base class's. Handlers are void OnX() for
// notifications and WM_DESTROY, and void OnTimer(UINT_PTR) for WM_TIMER. A message no entry
// takes gets the framework's default (CDialog: IDOK, IDCANCEL and WM_CLOSE end the dialog).
// DECLARE_MESSAGE_MAP leaves the class declaration in its protected section.

#include <type_traits>

#include "platform/afx/Messages.h"
#include "platform/afx/WinTypes.h"

class CWnd;

namespace ostrel::afx {

struct MessageMapEntry {
  UINT message;
  UINT notification;                             // WM_COMMAND only
  int id;                                        // WM_COMMAND only
  void (*handler)(CWnd& target, WPARAM wParam);  // null ends a table
  int (*idOf)(const CWnd& target) = nullptr;     // WM_COMMAND only: the id, read from the window
};

struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;
};

constexpr WPARAM commandParam(int id, UINT notification) {
  return (static_cast<WPARAM>(notification & 0xFFFF) << 16) | (static_cast<WPARAM>(id) & 0xFFFF);
}
constexpr int commandId(WPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }
constexpr UINT commandNotification(WPARAM wParam) { return static_cast<UINT>((wParam >> 16) & 0xFFFF); }

}  // namespace ostrel::afx

// Marks a message-map handler in a class declaration.
#define afx_msg

// The macros expand to pieces of a class and of a table, which the formatter cannot read.
// clang-format off
#define DECLARE_MESSAGE_MAP()                                   \
 protected:                                                     \
  static const ::ostrel::afx::MessageMap* GetThisMessageMap(); \
  const ::ostrel::afx::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                        \
  const ::ostrel::afx::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const ::ostrel::afx::MessageMap* theClass::GetThisMessageMap() {                                   \
    using ThisClass = theClass;                                                                       \
    using TheBaseClass = baseClass;                                                                   \
    static const ::ostrel::afx::MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                 \
  ::ostrel::afx::MessageMapEntry{0, 0, 0, nullptr}};                                      \
  static_assert(std::is_base_of_v<TheBaseClass, ThisClass>, "the base class is wrong"); \
  static const ::ostrel::afx::MessageMap map{TheBaseClass::GetThisMessageMap(), entries}; \
  return &map;                                                                            \
  }

#define OSTREL_AFX_ON_NOTIFICATION(notification, controlId, memberFxn) \
  ::ostrel::afx::MessageMapEntry{                                      \
      WM_COMMAND, notification, controlId, [](CWnd& target, WPARAM) { static_cast<ThisClass&>(target).memberFxn(); }},

#define ON_BN_CLICKED(id, memberFxn) OSTREL_AFX_ON_NOTIFICATION(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) OSTREL_AFX_ON_NOTIFICATION(CBN_SELCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) OSTREL_AFX_ON_NOTIFICATION(LBN_SELCHANGE, id, memberFxn)

#define ON_BN_CLICKED_ID_OF(idExpression, memberFxn)                                                   \
  ::ostrel::afx::MessageMapEntry{                                                                      \
      WM_COMMAND, BN_CLICKED, 0, [](CWnd& target, WPARAM) { static_cast<ThisClass&>(target).memberFxn(); }, \
      [](const CWnd& target) -> int { return static_cast<const ThisClass&>(target).idExpression; }},

#define ON_WM_TIMER()                                                                   \
  ::ostrel::afx::MessageMapEntry{WM_TIMER, 0, 0, [](CWnd& target, WPARAM wParam) {     \
    static_cast<ThisClass&>(target).OnTimer(static_cast<UINT_PTR>(wParam));           \
  }},

#define ON_WM_DESTROY()                                                      \
  ::ostrel::afx::MessageMapEntry{WM_DESTROY, 0, 0, [](CWnd& target, WPARAM) { \
    static_cast<ThisClass&>(target).OnDestroy();                            \
  }},
// clang-format on
