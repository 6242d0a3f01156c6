#include "platform/afx/qt/DialogAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>

namespace ostrel::afx::qt {
namespace {

class DialogInterface final : public QAccessibleWidget {
 public:
  DialogInterface(QDialog* dialog, const TemplateOrderedWindow& window)
      : QAccessibleWidget(dialog, QAccessible::Dialog), window_(window) {}

  int childCount() const override { return static_cast<int>(window_.controlsInTemplateOrder().size()); }
  QAccessibleInterface* child(int index) const override {
    const QWidgetList controls = window_.controlsInTemplateOrder();
    return index >= 0 && index < controls.size() ? QAccessible::queryAccessibleInterface(controls.at(index))
                                                 : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    const auto* widget = qobject_cast<const QWidget*>(child->object());
    return widget ? static_cast<int>(window_.controlsInTemplateOrder().indexOf(widget)) : -1;
  }

 private:
  const TemplateOrderedWindow& window_;
};

QAccessibleInterface* dialogFactory(const QString&, QObject* object) {
  auto* dialog = qobject_cast<QDialog*>(object);
  const auto* window = dynamic_cast<const TemplateOrderedWindow*>(object);
  return dialog && window ? new DialogInterface(dialog, *window) : nullptr;
}

}  // namespace

void installDialogAccessibility() {
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(dialogFactory);
    return true;
  }();
}

}  // namespace ostrel::afx::qt
