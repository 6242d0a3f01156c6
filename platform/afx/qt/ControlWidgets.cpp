#include "platform/afx/qt/ControlWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>

#include "platform/afx/DialogWindow.h"
#include "platform/afx/qt/ComboBoxAccessible.h"
#include "platform/afx/qt/LineListView.h"

namespace ostrel::afx::qt {
namespace {

// QString positions count UTF-16 units; the core counts characters.
int unitsBefore(const QString& text, std::size_t characters) {
  int units = 0;
  for (std::size_t seen = 0; seen < characters && units < text.size(); ++seen)
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
  return units;
}

std::size_t charactersBefore(const QString& text, int units) {
  return static_cast<std::size_t>(text.left(units).toUcs4().size());
}

void showText(QLineEdit& edit, const Control& control) {
  const QString text = toQString(control.text());
  if (edit.text() != text) edit.setText(text);
  const TextRange range = control.textSelection();
  const int start = unitsBefore(text, range.start);
  const int end = unitsBefore(text, range.end);
  if (start == end)
    edit.setCursorPosition(end);
  else
    edit.setSelection(start, end - start);
}

void showItems(QComboBox& combo, const Control& control) {
  const QSignalBlocker blocker(combo);
  combo.clear();
  for (int index = 0; index < control.itemCount(); ++index) combo.addItem(toQString(control.item(index)));
  combo.setCurrentIndex(control.selection());
}

// The core's keys are the only way to change the text: no context menu, no dropped text, no input
// method composing in the widget.
void closeSideDoors(QLineEdit& edit) {
  edit.setContextMenuPolicy(Qt::NoContextMenu);
  edit.setAcceptDrops(false);
  edit.setAttribute(Qt::WA_InputMethodEnabled, false);
}

// Named by its label, described by its tip: what a screen reader says.
void nameForAssistiveTechnology(QWidget& widget, const Control& control) {
  widget.setAccessibleName(toQString(control.accessibleName()));
  widget.setAccessibleDescription(toQString(control.accessibleDescription()));
}

void showTip(QWidget& widget, const Control& control) {
  // Always plain text: Qt would take a tip that looks like markup (a binding may) for rich text.
  const QString tip = toQString(control.tip());
  widget.setToolTip(tip.isEmpty() ? tip : Qt::convertFromPlainText(tip, Qt::WhiteSpacePre));
  nameForAssistiveTechnology(widget, control);
  // A combo box's edit field is what takes the focus, so a screen reader names it too.
  if (QLineEdit* edit = editFieldOf(widget); edit && edit != &widget) nameForAssistiveTechnology(*edit, control);
}

}  // namespace

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QWidget* createControlWidget(const Control& control, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.kind()) {
    case ControlKind::Static: {
      auto* label = new QLabel(parent);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);  // static texts let clicks through
      // A left-aligned static text breaks its lines at blanks to fit its width, top first.
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::Button: widget = new QPushButton(parent); break;
    case ControlKind::Edit: widget = new QLineEdit(parent); break;
    case ControlKind::ComboBox: {
      installComboBoxAccessibility();
      auto* combo = new QComboBox(parent);
      combo->setEditable(control.hasEditField());
      // The core inserts in its own order; Qt's completer would also change the text itself.
      combo->setInsertPolicy(QComboBox::NoInsert);
      if (combo->lineEdit()) combo->setCompleter(nullptr);
      widget = combo;
      break;
    }
    case ControlKind::ListBox: widget = new LineListView(control, parent); break;
  }
  widget->setObjectName(toQString(control.objectName()));
  if (QLineEdit* edit = editFieldOf(*widget)) closeSideDoors(*edit);
  mirrorAll(control, *widget);
  return widget;
}

void mirror(const Control& control, QWidget& widget, Aspect aspect) {
  switch (aspect) {
    case Aspect::Enabled: widget.setEnabled(control.enabled()); return;
    // A control wholly covered by others in front is hidden from the platform too: a screen
    // reader does not report it showing, and Tab does not give it the focus out of sight.
    case Aspect::Visible: widget.setVisible(control.dialog().showing(control)); return;
    case Aspect::Icon: return;
    case Aspect::Tip: showTip(widget, control); return;
    case Aspect::Text:
    case Aspect::Items:
    case Aspect::Selection: break;
  }
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    label->setText(toQString(control.text()));
  } else if (auto* button = qobject_cast<QPushButton*>(&widget)) {
    button->setText(toQString(control.text()));
    button->setDefault((control.style() & BS_DEFPUSHBUTTON) != 0);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
    showText(*edit, control);
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    if (aspect == Aspect::Items) showItems(*combo, control);
    if (aspect == Aspect::Selection) {
      const QSignalBlocker blocker(combo);
      combo->setCurrentIndex(control.selection());
    }
    if (combo->lineEdit()) showText(*combo->lineEdit(), control);
  } else if (auto* list = dynamic_cast<LineListView*>(&widget)) {
    if (aspect == Aspect::Items) list->linesChanged();
    if (aspect == Aspect::Selection) list->selectionChanged();
  }
}

void mirrorAll(const Control& control, QWidget& widget) {
  for (const Aspect aspect : {Aspect::Items, Aspect::Text, Aspect::Enabled, Aspect::Visible, Aspect::Tip})
    mirror(control, widget, aspect);
}

QLineEdit* editFieldOf(QWidget& widget) {
  if (auto* edit = qobject_cast<QLineEdit*>(&widget)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) return combo->lineEdit();
  return nullptr;
}

TextRange selectionOf(const QLineEdit& edit) {
  const QString text = edit.text();
  if (!edit.hasSelectedText()) {
    const std::size_t caret = charactersBefore(text, edit.cursorPosition());
    return {caret, caret};
  }
  const int start = edit.selectionStart();
  return {charactersBefore(text, start), charactersBefore(text, start + static_cast<int>(edit.selectedText().size()))};
}

}  // namespace ostrel::afx::qt
