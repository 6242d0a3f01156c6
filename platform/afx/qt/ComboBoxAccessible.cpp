/*
 * Gives the dialogs' own combo boxes an accessible interface of their own. The factory answers
 * only for a QComboBox whose top window is a TemplateOrderedWindow; any other combo box keeps Qt's
 * interface. The interface keeps the widget's name but reports the current text as its value,
 * taking the edit field's text when there is one. Its children are the drop-down view at index 0
 * and the edit field at index 1. Its press and show-menu actions toggle the popup.
 */
#include "platform/afx/qt/ComboBoxAccessible.h"

#include "platform/afx/qt/AccessibleFactory.h"
#include "platform/afx/qt/DialogAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace ostrel::afx::qt {
namespace {

class ComboBoxInterface final : public QAccessibleWidget {
 public:
  explicit ComboBoxInterface(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Value) return QAccessibleWidget::text(kind);
    return combo().lineEdit() ? combo().lineEdit()->text() : combo().currentText();
  }

  // childCount, child and indexOfChild must agree: the view is always 0, and the edit field is 1
  // only when it exists.
  int childCount() const override { return combo().lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo().view());
    if (index == 1 && combo().lineEdit()) return QAccessible::queryAccessibleInterface(combo().lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object()) return -1;
    if (child->object() == combo().view()) return 0;
    if (combo().lineEdit() && child->object() == combo().lineEdit()) return 1;
    return -1;
  }
  // Only a visible edit field is hit-tested; a point anywhere else, the view included, yields
  // null.
  QAccessibleInterface* childAt(int x, int y) const override {
    QLineEdit* edit = combo().lineEdit();
    if (!edit || !edit->isVisible()) return nullptr;
    const QRect onScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    return onScreen.contains(x, y) ? child(1) : nullptr;
  }

  // Opening the drop-down list is the combo box's action.
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return QAccessibleWidget::doAction(action);
    // An open list is closed by the same action, so either action toggles it.
    if (combo().view()->isVisible())
      combo().hidePopup();
    else
      combo().showPopup();
  }

 private:
  QComboBox& combo() const { return *static_cast<QComboBox*>(widget()); }
};

// Only the dialogs' own combo boxes: those of Qt's dialogs (the file dialog's) keep Qt's interface.
QAccessibleInterface* comboBoxFactory(const QString&, QObject* object) {
  auto* combo = qobject_cast<QComboBox*>(object);
  if (!combo || !dynamic_cast<const TemplateOrderedWindow*>(combo->window())) return nullptr;
  return new ComboBoxInterface(combo);
}

}  // namespace

void installComboBoxAccessibility() { installAccessibleFactoryOnce<comboBoxFactory>(); }

}  // namespace ostrel::afx::qt
