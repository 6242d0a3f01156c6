#pragma once
// The template rows and styles the six dialogs share: the dialog window itself, the console's
// selectors, and the programs' edits and sorted result lists.

#include <string>
#include <vector>

#include "platform/afx/DialogTemplate.h"

namespace ostrel::console {

inline constexpr UINT kDialogTemplateId = 102;

// A pop-up dialog with caption, system menu and modal frame, an application window with the OK
// button in its caption, in the 10-point dialog font.
afx::DialogTemplate consoleDialog(std::string caption, int width, int height,
                                  std::vector<afx::ControlTemplate> controls);

// A sorted drop-down combo box with a vertical scroll bar (the selectors and length boxes).
afx::ControlTemplate selector(int id, afx::Rect rect, std::vector<std::string> items = {});
// A bordered single-line edit that scrolls horizontally.
afx::ControlTemplate textEdit(int id, afx::Rect rect);
// A bordered, sorted list box with a vertical scroll bar that notifies, of no integral height;
// no label names it, so it takes the accessible name given.
afx::ControlTemplate resultList(int id, afx::Rect rect, std::string name);

}  // namespace ostrel::console
