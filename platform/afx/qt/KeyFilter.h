#pragma once
// Keys typed into a dialog, turned into the core's input before any widget sees them: Enter and
// Escape become key(); in an edit field (a combo box's included) typed characters become
// DialogInput::type (through the dialog's PreTranslateMessage, which may swallow them), the
// clipboard keys paste, copy and cut, and Delete pressDelete. An edit field changes only through
// the core, so those key presses are swallowed; keys that only move the caret stay with Qt.
// Other controls keep their own keys (a button's space), their typed characters offered to
// PreTranslateMessage first.
//
// Installed on the application: a combo box's edit field is a child of the combo box, and keys
// go to whichever widget has the focus.

#include <QObject>
#include <functional>

#include "platform/afx/DialogWindow.h"

class QKeyEvent;
class QWidget;

namespace ostrel::afx {
class DialogInput;
}

namespace ostrel::afx::qt {

class KeyFilter final : public QObject {
 public:
  // The control whose widget is or holds the given widget of the dialog, or null.
  using ControlOf = std::function<const Control*(const QWidget&)>;

  KeyFilter(DialogWindow& window, const QWidget& dialog, ControlOf controlOf);
  ~KeyFilter() override;
  KeyFilter(const KeyFilter&) = delete;
  KeyFilter& operator=(const KeyFilter&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool editKey(DialogInput& input, const Control& control, QWidget& widget, const QKeyEvent& key);

  DialogWindow& window_;
  const QWidget& dialog_;
  ControlOf controlOf_;
};

}  // namespace ostrel::afx::qt
