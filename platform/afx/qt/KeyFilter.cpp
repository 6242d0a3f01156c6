#include "platform/afx/qt/KeyFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/afx/DialogInput.h"
#include "platform/afx/qt/ControlWidgets.h"

namespace ostrel::afx::qt {
namespace {

// What a control without an edit field offers PreTranslateMessage as a typed character.
bool isTyped(char32_t character) {
  return character == EditModel::kBackspace || (character >= 0x20 && character != 0x7f);
}

// The characters a key types. With Ctrl held (and not Alt: Ctrl+Alt is AltGr on some keyboards)
// a letter types its control character (Ctrl+Z is 0x1A), whatever text the platform put in the
// event, and other keys type nothing.
std::u32string typedCharacters(const QKeyEvent& key) {
  const QList<uint> text = key.text().toUcs4();
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier)) return {text.begin(), text.end()};
  if (text.size() != 1) return {};
  const char32_t character = text.front();
  if (character < 0x20) return {character};
  const bool letter = (character >= U'a' && character <= U'z') || (character >= U'A' && character <= U'Z');
  return letter ? std::u32string(1, character & 0x1F) : std::u32string();
}

bool movesOnly(const QKeyEvent& key) {
  if (key.matches(QKeySequence::SelectAll)) return true;
  switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_F4:  // F4 opens a combo box's list
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr: return true;
    default: return false;
  }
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
  if (editFieldOf(*widget)) return editKey(input, *control, *widget, *key);
  // Other controls keep their keys; typed characters still pass PreTranslateMessage.
  const std::u32string characters = typedCharacters(*key);
  if (std::all_of(characters.begin(), characters.end(), isTyped))
    for (const char32_t character : characters) input.type(control->id(), character);
  return false;
}

// An edit field changes only through the core: the clipboard keys and Delete go to it, as do
// typed characters; keys that only move the caret or the selection (or a combo box's entry)
// stay with Qt, and every other key is swallowed.
bool KeyFilter::editKey(DialogInput& input, const Control& control, QWidget& widget, const QKeyEvent& key) {
  // Qt keeps its own caret and selection, direction included, for the keys that only move them.
  if (movesOnly(key)) return false;
  handOverCaret(input, control, widget);
  const int id = control.id();
  if (key.matches(QKeySequence::Paste)) {
    input.paste(id, QGuiApplication::clipboard()->text().toStdString());
  } else if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Cut)) {
    const std::optional<std::string> selected = key.matches(QKeySequence::Cut) ? input.cut(id) : input.copy(id);
    if (selected && !selected->empty()) QGuiApplication::clipboard()->setText(QString::fromStdString(*selected));
  } else if (key.key() == Qt::Key_Delete && !(key.modifiers() & ~Qt::KeypadModifier)) {
    input.pressDelete(id);
  } else {
    for (const char32_t character : typedCharacters(key)) input.type(id, character);
  }
  return true;
}

}  // namespace ostrel::afx::qt
