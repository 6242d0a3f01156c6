#pragma once
// A dialog's controls as assistive technology should see them, taken from the core alone: the
// table that the AT-SPI check (tools/a11y) compares with what the accessibility bus shows of the
// running program. One line per fact, fields separated by tabs; in a field, a backslash, a line
// break and a tab are written \\, \n and \t (a tip has several lines):
//
//   dialog   <caption>
//   control  <kind> <id, empty for IDC_STATIC> <accessible name> <text of an edit or combo box>
//            <accessible description: the tip, if any> <1 if showing, 0 if hidden or covered>
//            <the index of the label that names it, in template order; empty for none>
//   line     <text> <1 if selected, else 0>         (each line of the list box before it)
//   end
//
// kind: static, button, edit, combobox, combobox+edit (with an edit field), listbox.
// OSTREL_A11Y_TABLE=1 makes a program print it on its standard output when its dialog shows.

#include <string>

#include "platform/afx/DialogWindow.h"

namespace ostrel::afx::qt {

std::string accessibleTable(const DialogWindow& window);
// Prints the table when the environment asks for it.
void printAccessibleTableIfAsked(const DialogWindow& window);

}  // namespace ostrel::afx::qt
