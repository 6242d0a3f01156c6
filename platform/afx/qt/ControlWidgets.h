#pragma once
// One Qt widget per control, showing the core's state: QLabel, QPushButton, QLineEdit, a
// QComboBox (editable with an edit field) listing the core's items, a LineListView. Each is named
// after its control: objectName is its id, accessible name and description the core's, tool tip
// its tip (a combo box's edit field is named and described as its combo box). The widgets change only
// from the core: user input goes to DialogInput, and what the core then holds comes back
// through mirror().

#include <QString>
#include <QWidget>
#include <string_view>

#include "platform/afx/EditModel.h"
#include "platform/afx/Window.h"

class QLineEdit;

namespace ostrel::afx::qt {

// The widget for control, named (objectName, accessible name and description) after it; not yet placed.
QWidget* createControlWidget(const Control& control, QWidget* parent);
// Shows the core's state of aspect in the control's widget.
void mirror(const Control& control, QWidget& widget, Aspect aspect);
// Every aspect at once.
void mirrorAll(const Control& control, QWidget& widget);

// The QLineEdit where the user types into a control: an edit's, or a combo box's edit field.
QLineEdit* editFieldOf(QWidget& widget);
// The edit field's selection (or caret) in characters, as the core counts them.
TextRange selectionOf(const QLineEdit& edit);

QString toQString(std::string_view text);

}  // namespace ostrel::afx::qt
