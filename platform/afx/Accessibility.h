#pragma once
// Accessible names of controls, derived from the dialog template alone, for the realisation to
// give its widgets (the control id is the widget's object name).
//
// - A static text or a button is named by its own text.
// - An edit, combo box or list box is named by the static text beside it: the nearest control
//   on its left in the same row if that is a static text, otherwise the nearest control above
//   it in the same column if that is a static text. Rows and columns are overlaps of hit rects
//   (a closed combo box's field, not its list); a control between the label and the field takes
//   the name away, so a row of data edits under one caption is not named after it. Without such
//   a label the name is empty.
// - Runs of blanks and line breaks become one blank; the ends are trimmed.

#include <string>

#include "platform/afx/DialogTemplate.h"

namespace ostrel::afx {

// control is one of dialogTemplate's controls.
std::string accessibleName(const DialogTemplate& dialogTemplate, const ControlTemplate& control);

}  // namespace ostrel::afx
