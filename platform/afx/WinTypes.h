#pragma once
// The integer, text and handle types of the programs' Windows-style interfaces, as this
// framework defines them on Linux.
//
// Text is UTF-8 in char strings: TCHAR is char and LPCTSTR is const char*, so the programs write
// plain literals and their formats go to the C library's printf family, whose arguments the
// compiler checks (CString::Format). Handles point at the framework's own objects.

#include <cstdint>

namespace ostrel::afx {
class Window;
struct IconResource;
struct ModuleInstance;
}  // namespace ostrel::afx

using BOOL = int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

using TCHAR = char;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPCWSTR = const wchar_t*;

// A window of a dialog: the dialog itself or one of its controls.
using HWND = ostrel::afx::Window*;
using HICON = const ostrel::afx::IconResource*;
using HINSTANCE = ostrel::afx::ModuleInstance*;

// A message as the dialog's message loop hands it to PreTranslateMessage.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;  // WM_CHAR: the character's code point; WM_KEYDOWN: the virtual key
  LPARAM lParam;
  DWORD time;  // ms on the window system's clock
};

// A timer procedure that SetTimer calls in place of the window's WM_TIMER handler.
using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time);
