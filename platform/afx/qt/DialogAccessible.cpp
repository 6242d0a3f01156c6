/*
 * Makes Qt present a dialog's children in template order. The factory answers only for a QDialog
 * that is also a TemplateOrderedWindow. The interface then takes the children, their count and
 * their indices from controlsInTemplateOrder(). When the object is no longer a
 * TemplateOrderedWindow, each method falls back to QAccessibleWidget's own answer.
 */
#include "platform/afx/qt/DialogAccessible.h"

#include "platform/afx/qt/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>

namespace ostrel::afx::qt {
namespace {

class DialogInterface final : public QAccessibleWidget {
 public:
  explicit DialogInterface(QDialog* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

  int childCount() const override {
    const auto* window = orderedWindow();
    return window ? static_cast<int>(window->controlsInTemplateOrder().size()) : QAccessibleWidget::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    const auto* window = orderedWindow();
    if (!window) return QAccessibleWidget::child(index);
    const QWidgetList controls = window->controlsInTemplateOrder();
    // An index out of range yields null and never touches the list.
    return index >= 0 && index < controls.size() ? QAccessible::queryAccessibleInterface(controls.at(index)) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* window = orderedWindow();
    if (!window) return QAccessibleWidget::indexOfChild(child);
    const auto* widget = child ? qobject_cast<const QWidget*>(child->object()) : nullptr;
    // indexOf gives -1 for a widget outside the list, which is the answer Qt expects for a
    // non-child.
    return widget ? static_cast<int>(window->controlsInTemplateOrder().indexOf(widget)) : -1;
  }

 private:
  // Asked each time: while the window is being destroyed it is a mere QDialog, its list gone.
  const TemplateOrderedWindow* orderedWindow() const { return dynamic_cast<const TemplateOrderedWindow*>(object()); }
};

QAccessibleInterface* dialogFactory(const QString&, QObject* object) {
  auto* dialog = qobject_cast<QDialog*>(object);
  return dialog && dynamic_cast<const TemplateOrderedWindow*>(object) ? new DialogInterface(dialog) : nullptr;
}

}  // namespace

void installDialogAccessibility() { installAccessibleFactoryOnce<dialogFactory>(); }

}  // namespace ostrel::afx::qt
