#pragma once
// Dialog templates as data: a dialog's caption, size, font and styles, and its controls in
// template order, which is also tab order and z-order (the first control lies in front of those
// after it). Positions and sizes are in dialog units. A program registers its template under a
// resource id with a DialogResource, and CDialog(id) opens it.

#include <string>
#include <vector>

#include "platform/afx/Geometry.h"
#include "platform/afx/Styles.h"
#include "platform/afx/WinTypes.h"

// The id of a control that nothing addresses, such as a label.
inline constexpr int IDC_STATIC = -1;

namespace ostrel::afx {

enum class ControlKind { Static, Button, Edit, ComboBox, ListBox };

struct ControlTemplate {
  ControlKind kind;
  int id;
  std::string text;  // caption of a static text or button, initial text of an edit
  Rect rect;         // a combo box's height includes its drop-down list
  DWORD style;
  std::vector<std::string> items;  // a combo box's initial list, added as CB_ADDSTRING adds
  std::string name;                // the accessible name of a field that no static text names
};

struct DialogFont {
  int pointSize;
  std::string face;  // a realisation may use its own dialog font
};

struct DialogTemplate {
  std::string caption;
  int width;
  int height;
  DialogFont font;
  DWORD style;
  DWORD exStyle;
  std::vector<ControlTemplate> controls;
};

// Template rows, in the order the programs' control tables give them.
ControlTemplate label(std::string text, Rect rect, DWORD style = SS_LEFT);
ControlTemplate pushButton(int id, std::string text, Rect rect, DWORD style = BS_PUSHBUTTON | WS_TABSTOP);
ControlTemplate editBox(int id, Rect rect, DWORD style);
ControlTemplate comboBox(int id, Rect rect, DWORD style, std::vector<std::string> items = {});
ControlTemplate listBox(int id, Rect rect, DWORD style);
// The row with the accessible name a field takes when no static text beside it names it.
ControlTemplate named(std::string name, ControlTemplate control);

// A closed combo box covers only its field, this high.
inline constexpr int kComboFieldHeight = 12;
// Where a control takes clicks and covers the controls behind it.
Rect hitRect(const ControlTemplate& control);

// A template registered under a resource id for as long as this object lives.
class DialogResource {
 public:
  // Throws std::logic_error when the id is registered already.
  DialogResource(UINT id, DialogTemplate dialogTemplate);
  ~DialogResource();
  DialogResource(const DialogResource&) = delete;
  DialogResource& operator=(const DialogResource&) = delete;

  // Null when nothing is registered under the id.
  static const DialogTemplate* find(UINT id);

 private:
  UINT id_;
  DialogTemplate template_;
};

}  // namespace ostrel::afx
