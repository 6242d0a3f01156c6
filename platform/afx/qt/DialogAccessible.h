#pragma once
// What assistive technology sees of a dialog window: its controls as children in template order,
// which is tab order. Qt lists a widget's children in stacking order, and the dialog stacks its
// first control in front, so a screen reader walking the window would meet them last to first.

#include <QWidgetList>

namespace ostrel::afx::qt {

// A dialog window that knows its controls' widgets in template order.
class TemplateOrderedWindow {
 public:
  virtual QWidgetList controlsInTemplateOrder() const = 0;

 protected:
  ~TemplateOrderedWindow() = default;
};

// Makes the interface known to Qt's accessibility for every QDialog that is a
// TemplateOrderedWindow; once per process is enough.
void installDialogAccessibility();

}  // namespace ostrel::afx::qt
