#pragma once
// Keys typed into a dialog, turned into the core's input before any widget sees them: printable
// characters and backspace become DialogInput::type (through the dialog's PreTranslateMessage,
// which may swallow them), Ctrl+V a paste of the clipboard's text, Enter and Escape key(). An
// edit field changes only through the core, so its key presses are swallowed; other controls
// keep their own keys (a button's space).
//
// Installed on the application: a combo box's edit field is a child of the combo box, and keys
// go to whichever widget has the focus.

#include <QObject>
#include <functional>

#include "platform/afx/DialogWindow.h"

class QWidget;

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
  DialogWindow& window_;
  const QWidget& dialog_;
  ControlOf controlOf_;
};

}  // namespace ostrel::afx::qt
