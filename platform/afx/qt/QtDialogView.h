#pragma once
// The Qt view of one dialog window: a QDialog sized and laid out in dialog units from its
// font, with one widget per control in template order, which is tab order and z-order (the
// first control in front). It mirrors the core's changes, forwards the user's clicks, picks,
// keys and the caption's close to DialogInput, and arms a QTimer at the core's next due timer.

#include <QTimer>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/afx/DialogWindow.h"
#include "platform/afx/WindowSystem.h"
#include "platform/afx/qt/DialogUnits.h"

class QDialog;
class QString;
class QEventLoop;
class QWidget;

namespace ostrel::afx::qt {

class KeyFilter;

class QtDialogView final : public DialogView {
 public:
  explicit QtDialogView(DialogWindow& window);
  ~QtDialogView() override;
  QtDialogView(const QtDialogView&) = delete;
  QtDialogView& operator=(const QtDialogView&) = delete;

  // The view of a window of the Qt realisation, or null.
  static QtDialogView* of(const DialogWindow& window);

  QDialog& dialog() const;
  const DialogUnits& units() const { return units_; }
  // The widget of the control with that id (the first, for IDC_STATIC), or null.
  QWidget* widget(int id) const;
  // The widget of one of the window's controls.
  QWidget* widget(const Control& control) const { return widgets_.at(&control); }

  // Everything the widgets put off shown now (a list's scroll range), as before a picture is taken.
  void flushPending();

  // Shows the dialog and runs its loop until the core ends it.
  void runModal();

  void changed(const Window& window, Aspect aspect) override;
  void itemAdded(const Control& control, int index) override;
  void timersChanged() override;
  void ended() override;

 private:
  class Frame;

  void build();
  void linkLabels();
  void connectInput(const Control& control, QWidget& widget);
  const Control* controlOf(const QWidget& widget) const;
  // Shows the core's state of the control; text changes the widget reports meanwhile are its own.
  void mirrorControl(const Control& control, QWidget& widget, std::optional<Aspect> aspect = std::nullopt);
  void editedOutside(const Control& control, QWidget& widget, const QString& text);
  void focusMoved(QWidget* now);

  DialogWindow& window_;
  std::unique_ptr<Frame> dialog_;
  DialogUnits units_;
  std::unordered_map<const Window*, QWidget*> widgets_;
  std::unordered_map<const QWidget*, const Control*> controls_;
  QTimer timer_;
  QEventLoop* loop_ = nullptr;
  bool mirroring_ = false;
  std::unique_ptr<KeyFilter> keys_;
};

}  // namespace ostrel::afx::qt
