#pragma once
// Window messages, notification codes, command ids and keys that programs exchange with their
// dialog and its controls. The values are this framework's own: programs use the names.

#include "platform/afx/WinTypes.h"

// Messages a dialog receives.
inline constexpr UINT WM_DESTROY = 0x0A01;
inline constexpr UINT WM_CLOSE = 0x0A02;
inline constexpr UINT WM_KEYDOWN = 0x0A03;
inline constexpr UINT WM_CHAR = 0x0A04;
inline constexpr UINT WM_COMMAND = 0x0A05;  // wParam: control id (low 16 bits), notification (high 16)
inline constexpr UINT WM_TIMER = 0x0A06;    // wParam: timer id
inline constexpr UINT WM_SETICON = 0x0A07;  // wParam: ICON_BIG or ICON_SMALL, lParam: HICON

// Combo box messages. CB_SETCURSEL sends no CBN_SELCHANGE.
inline constexpr UINT CB_ADDSTRING = 0x0B01;  // lParam: LPCTSTR; returns the index where it went
inline constexpr UINT CB_SETCURSEL = 0x0B02;  // wParam: index, or -1 for none
inline constexpr UINT CB_GETCURSEL = 0x0B03;
inline constexpr UINT CB_RESETCONTENT = 0x0B04;
inline constexpr UINT CB_GETCOUNT = 0x0B05;
inline constexpr LRESULT CB_ERR = -1;

// List box messages. LB_SETCURSEL sends no LBN_SELCHANGE.
inline constexpr UINT LB_ADDSTRING = 0x0C01;
inline constexpr UINT LB_SETCURSEL = 0x0C02;
inline constexpr UINT LB_GETCURSEL = 0x0C03;
inline constexpr UINT LB_RESETCONTENT = 0x0C04;
inline constexpr UINT LB_GETCOUNT = 0x0C05;
inline constexpr LRESULT LB_ERR = -1;

// Edit messages.
inline constexpr UINT EM_LIMITTEXT = 0x0D01;  // wParam: characters the user may enter, 0 for no limit

// Notifications, in the high 16 bits of WM_COMMAND's wParam.
inline constexpr UINT BN_CLICKED = 1;
inline constexpr UINT CBN_SELCHANGE = 2;
inline constexpr UINT LBN_SELCHANGE = 3;

// Command ids: the dialog's own commands, and the answers of a message box.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 3;
inline constexpr int IDNO = 4;

// Virtual keys of WM_KEYDOWN.
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_DELETE = 0x2E;

// WM_SETICON's wParam.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
