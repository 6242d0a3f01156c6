#pragma once
// What assistive technology sees of a combo box: a combo box named by its label, as every other
// field is, whose value is its current text. Qt's own interface names a combo box by its current
// text on Linux, so a screen reader read "10 kbps" where the field is "Baud Rate". Its children
// stay Qt's: the drop-down list, then the edit field of a combo box that has one.

namespace ostrel::afx::qt {

// Makes the interface known to Qt's accessibility for every QComboBox; once per process is enough.
void installComboBoxAccessibility();

}  // namespace ostrel::afx::qt
