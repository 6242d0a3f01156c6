#pragma once
// What a message box shows, as CWnd::MessageBox hands it to the window system.

#include <string>
#include <vector>

#include "platform/afx/Messages.h"
#include "platform/afx/WinTypes.h"

// Message box types: which buttons the box offers.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNO = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;

namespace ostrel::afx {

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  UINT type;
  // Why it came to this, for whoever asks (the Qt box's "Show Details..."); empty: no details.
  std::string details{};

  // Left to right: MB_OK {IDOK}, MB_OKCANCEL {IDOK, IDCANCEL}, MB_YESNO {IDYES, IDNO},
  // MB_YESNOCANCEL {IDYES, IDNO, IDCANCEL}; any other type shows OK alone.
  std::vector<int> buttons() const;
};

}  // namespace ostrel::afx
