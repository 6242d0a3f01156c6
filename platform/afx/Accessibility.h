#pragma once
// Accessible names of controls, derived from the dialog template alone, for the realisation to
// give its widgets (the control id is the widget's object name).
//
// - A static text or a button is named by its own text.
// - An edit, combo box or list box is named by the static text beside it: the nearest control
//   on its left whose middle lies within the field's rows, if that is a static text, otherwise
//   the nearest control above it in the same columns (reaching at most 2 units into the field)
//   if that is a static text. Rows and columns are overlaps of hit rects (a closed combo box's
//   field, not its list); a control between the label and the field takes the name away.
// - A row of fields under one caption is numbered after it from 1, left to right ("Data 1",
//   "Data 2", ...). Such a row is two or more fields of one kind with the same top, width and
//   height, each beside the next with no control between them; its caption is the first field's
//   label by the rule above, provided the nearest control over each later field (starting above
//   the field's top in its columns, even if it reaches into the field) is no other static text:
//   a field with a caption of its own keeps it. A caption wide enough to lie over later fields
//   too is still the row's.
// - A field no static text names takes the name its template row gives (named()), if any.
// - Runs of blanks and line breaks become one blank; the ends are trimmed.

#include <string>

#include "platform/afx/DialogTemplate.h"

namespace ostrel::afx {

// control is one of dialogTemplate's controls.
std::string accessibleName(const DialogTemplate& dialogTemplate, const ControlTemplate& control);
// The static text that labels the control: its own label by the rules above (a row's caption
// labels the row's first field; the others only take their names from it), or null.
const ControlTemplate* labelOf(const DialogTemplate& dialogTemplate, const ControlTemplate& control);

}  // namespace ostrel::afx
