/*
 * Builds the tab-separated table from the core's dialog state alone. It writes a dialog line, then
 * a control line for each control in controls() order, and after each list box one line per item,
 * then end. Every text passes through field(), so no text can break a line or a column. The label
 * column gives the label's position in that same control list. printAccessibleTableIfAsked writes
 * the table to standard output only when OSTREL_A11Y_TABLE is exactly "1".
 */
#include "platform/afx/qt/AccessibleTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ostrel::afx::qt {
namespace {

std::string kindOf(const Control& control) {
  switch (control.kind()) {
    case ControlKind::Static: return "static";
    case ControlKind::Button: return "button";
    case ControlKind::Edit: return "edit";
    case ControlKind::ComboBox: return control.hasEditField() ? "combobox+edit" : "combobox";
    case ControlKind::ListBox: return "listbox";
  }
  // Reached only for a kind value outside the enumerators.
  return "unknown";
}

bool hasValue(const Control& control) {
  return control.kind() == ControlKind::Edit || control.kind() == ControlKind::ComboBox;
}

// A field of the table: one line, no tab of its own.
std::string field(std::string_view text) {
  std::string out;
  // The backslash is escaped too, so typed text made of a backslash and a "t" becomes \\t and is
  // never read back as a tab.
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

std::string labelIndex(const DialogWindow& window, const Control& control) {
  const auto& controls = window.controls();
  for (std::size_t index = 0; index < controls.size(); ++index)
    if (controls[index].get() == control.label()) return std::to_string(index);
  return {};
}

}  // namespace

std::string accessibleTable(const DialogWindow& window) {
  std::string table = "dialog\t" + field(window.text()) + "\n";
  for (const auto& control : window.controls()) {
    table += "control\t" + kindOf(*control) + "\t" + control->objectName() + "\t" + field(control->accessibleName()) +
             "\t" + field(hasValue(*control) ? control->text() : std::string()) + "\t" +
             field(control->accessibleDescription()) + "\t" + (window.showing(*control) ? "1" : "0") + "\t" +
             labelIndex(window, *control) + "\n";
    if (control->kind() != ControlKind::ListBox) continue;
    for (int line = 0; line < control->itemCount(); ++line)
      table += "line\t" + field(control->item(line)) + "\t" + (line == control->selection() ? "1" : "0") + "\n";
  }
  return table + "end\n";
}

void printAccessibleTableIfAsked(const DialogWindow& window) {
  const char* asked = std::getenv("OSTREL_A11Y_TABLE");
  if (!asked || std::strcmp(asked, "1") != 0) return;
  const std::string table = accessibleTable(window);
  std::fwrite(table.data(), 1, table.size(), stdout);
  // Flushed at once, so a reader at the other end of a pipe sees the table while the dialog is
  // still running.
  std::fflush(stdout);
}

}  // namespace ostrel::afx::qt
