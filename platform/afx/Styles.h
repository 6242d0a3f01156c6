#pragma once
// Styles of dialog templates. The upper 16 bits are general window styles; the lower 16 bits
// belong to the control's class, so the same bit means different things to a button and an edit.
// The values are this framework's own.
//
// What the core acts on: BS_DEFPUSHBUTTON (Enter), CBS_DROPDOWN (the combo box has an edit
// field), CBS_SORT and LBS_SORT (sorted inserts), LBS_NOTIFY (LBN_SELCHANGE) and
// WS_EX_CAPTIONOKBTN (the caption's OK button). The others shape how a realisation draws the
// control.

#include "platform/afx/WinTypes.h"

// General styles.
inline constexpr DWORD WS_POPUP = 0x8000'0000;
inline constexpr DWORD WS_CAPTION = 0x4000'0000;
inline constexpr DWORD WS_SYSMENU = 0x2000'0000;
inline constexpr DWORD WS_BORDER = 0x1000'0000;
inline constexpr DWORD WS_VSCROLL = 0x0800'0000;
inline constexpr DWORD WS_TABSTOP = 0x0400'0000;

// Dialog window.
inline constexpr DWORD DS_MODALFRAME = 0x0001;
inline constexpr DWORD WS_EX_APPWINDOW = 0x0001;     // extended style: shown as an application window
inline constexpr DWORD WS_EX_CAPTIONOKBTN = 0x0002;  // extended style: an OK button in the caption

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;

// Static texts.
inline constexpr DWORD SS_LEFT = 0x0000;

// Edits.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0001;

// Combo boxes. Without CBS_DROPDOWN a combo box is a drop-down list with no edit field.
inline constexpr DWORD CBS_DROPDOWN = 0x0001;
inline constexpr DWORD CBS_SORT = 0x0002;

// List boxes.
inline constexpr DWORD LBS_SORT = 0x0001;
inline constexpr DWORD LBS_NOTIFY = 0x0002;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0004;
