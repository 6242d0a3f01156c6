#include "platform/afx/qt/KeyFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <utility>

#include "platform/afx/DialogInput.h"
#include "platform/afx/qt/ControlWidgets.h"

namespace ostrel::afx::qt {
namespace {

// What reaches the core as a typed character; other keys (Tab, arrows) stay with Qt.
bool isTyped(char32_t character) {
  return character == EditModel::kBackspace || (character >= 0x20 && character != 0x7f);
}

// Hands the widget's caret to the core, which applies the next character or paste there.
void handOverCaret(DialogInput& input, const Control& control, QWidget& widget) {
  if (const QLineEdit* edit = editFieldOf(widget)) input.selectText(control.id(), selectionOf(*edit));
}

}  // namespace

KeyFilter::KeyFilter(DialogWindow& window, const QWidget& dialog, ControlOf controlOf)
    : window_(window), dialog_(dialog), controlOf_(std::move(controlOf)) {
  QApplication::instance()->installEventFilter(this);
}

KeyFilter::~KeyFilter() { QApplication::instance()->removeEventFilter(this); }

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &dialog_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  DialogInput input(window_);

  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    input.key(VK_RETURN);
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    input.key(VK_ESCAPE);
    return true;
  }
  const Control* control = controlOf_(*widget);
  if (!control) return false;
  const bool editable = editFieldOf(*widget) != nullptr;
  if (key->matches(QKeySequence::Paste)) {
    if (!editable) return false;
    handOverCaret(input, *control, *widget);
    input.paste(control->id(), QGuiApplication::clipboard()->text().toStdString());
    return true;
  }
  const QList<uint> characters = key->text().toUcs4();
  if (characters.isEmpty()) return false;
  for (const uint character : characters)
    if (!isTyped(character)) return false;
  if (editable) handOverCaret(input, *control, *widget);
  for (const uint character : characters) input.type(control->id(), character);
  return editable;
}

}  // namespace ostrel::afx::qt
