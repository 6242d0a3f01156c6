/*
 * Builds the dialog and control templates that the console dialogs share. Each helper fixes the
 * styles of one kind of row, so callers pass only an ID, a rectangle and the contents.
 */
#include "console/ConsoleTemplate.h"

#include <utility>

namespace ostrel::console {

// The window styles and the 10-point System font are fixed, so every dialog built here differs
// only in caption, size and controls.
afx::DialogTemplate consoleDialog(std::string caption, int width, int height,
                                  std::vector<afx::ControlTemplate> controls) {
  // The face the original templates name is no usable font: the realisation's dialog font is used.
  return {std::move(caption),
          width,
          height,
          {10, "System"},
          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
          WS_EX_APPWINDOW | WS_EX_CAPTIONOKBTN,
          std::move(controls)};
}

afx::ControlTemplate selector(int id, afx::Rect rect, std::vector<std::string> items) {
  // CBS_SORT shows the items sorted, not in the order they are given.
  return afx::comboBox(id, rect, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, std::move(items));
}

afx::ControlTemplate textEdit(int id, afx::Rect rect) {
  return afx::editBox(id, rect, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
}

afx::ControlTemplate resultList(int id, afx::Rect rect, std::string name) {
  return afx::named(
      std::move(name),
      afx::listBox(id, rect, LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP));
}

}  // namespace ostrel::console
