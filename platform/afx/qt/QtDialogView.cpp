#include "platform/afx/qt/QtDialogView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/afx/DialogInput.h"
#include "platform/afx/qt/AccessibleTable.h"
#include "platform/afx/qt/ControlWidgets.h"
#include "platform/afx/qt/DialogAccessible.h"
#include "platform/afx/qt/IconPainter.h"
#include "platform/afx/qt/KeyFilter.h"
#include "platform/afx/qt/LineListView.h"

namespace ostrel::afx::qt {

// The dialog's window: closing it is the user's WM_CLOSE, which the program may refuse.
class QtDialogView::Frame final : public QDialog, public TemplateOrderedWindow {
 public:
  explicit Frame(DialogWindow& window) : window_(window) { installDialogAccessibility(); }

  QWidgetList controlsInTemplateOrder() const override { return controls_; }
  void addControl(QWidget* widget) { controls_.append(widget); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (!window_.ended()) DialogInput(window_).close();
  }

 private:
  DialogWindow& window_;
  QWidgetList controls_;
};

namespace {

QFont dialogFont(const DialogTemplate& dialogTemplate) {
  QFont font = QApplication::font();
  if (dialogTemplate.font.pointSize > 0) font.setPointSize(dialogTemplate.font.pointSize);
  return font;
}

// The templates were laid out for a narrow bitmap font; the fonts a Linux desktop has to hand
// (DejaVu Sans, Noto Sans) run about a fifth wider, so the texts are drawn that much smaller in
// boxes laid out by the template's font.
QFont textFont(const DialogTemplate& dialogTemplate) {
  QFont font = dialogFont(dialogTemplate);
  font.setPointSizeF(font.pointSizeF() * 0.8);
  return font;
}

}  // namespace

QtDialogView::QtDialogView(DialogWindow& window)
    : window_(window),
      dialog_(std::make_unique<Frame>(window)),
      units_(DialogUnits::of(dialogFont(window.dialogTemplate()))) {
  build();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    DialogInput(window_).deliverDueTimers();
    timersChanged();  // rearms also when the timer fired a moment early and nothing was due
  });
  QObject::connect(qApp, &QApplication::focusChanged, dialog_.get(),
                   [this](QWidget*, QWidget* now) { focusMoved(now); });
  keys_ = std::make_unique<KeyFilter>(window_, *dialog_, [this](const QWidget& widget) { return controlOf(widget); });
}

QtDialogView::~QtDialogView() = default;

QDialog& QtDialogView::dialog() const { return *dialog_; }

QtDialogView* QtDialogView::of(const DialogWindow& window) { return dynamic_cast<QtDialogView*>(window.view()); }

QWidget* QtDialogView::widget(int id) const {
  const Control* control = window_.control(id);
  return control ? widget(*control) : nullptr;
}

void QtDialogView::build() {
  const DialogTemplate& dialogTemplate = window_.dialogTemplate();
  dialog_->setFont(textFont(dialogTemplate));
  dialog_->setWindowTitle(toQString(window_.text()));
  dialog_->setFixedSize(units_.x(dialogTemplate.width), units_.y(dialogTemplate.height));
  dialog_->setWindowModality(Qt::ApplicationModal);

  QWidget* previous = nullptr;
  for (const std::unique_ptr<Control>& control : window_.controls()) {
    QWidget* widget = createControlWidget(*control, dialog_.get());
    widget->setGeometry(units_.toPixels(control->hitRect()));
    widgets_.emplace(control.get(), widget);
    dialog_->addControl(widget);
    controls_.emplace(widget, control.get());
    connectInput(*control, *widget);
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  linkLabels();
  // Raised last to first, the first control ends up in front.
  const auto& controls = window_.controls();
  std::for_each(controls.rbegin(), controls.rend(),
                [this](const auto& control) { widgets_.at(control.get())->raise(); });
}

// A label is told the control it names (its buddy), so assistive technology reads the two as
// label-for and labelled-by; a caption over a row of fields goes with the first of them.
void QtDialogView::linkLabels() {
  for (const std::unique_ptr<Control>& control : window_.controls()) {
    const Control* label = control->label();
    auto* text = label ? qobject_cast<QLabel*>(widget(*label)) : nullptr;
    if (text && !text->buddy()) text->setBuddy(widget(*control));
  }
}

void QtDialogView::connectInput(const Control& control, QWidget& widget) {
  const int id = control.id();
  // Whatever the core made of the input (or if it refused it), the widget shows the core's state.
  auto settle = [this, &control, &widget] { mirrorControl(control, widget); };
  // Text that reaches the widget past the keys (assistive technology setting it, a middle-click
  // paste) goes to the core as typed text, through the dialog's filter.
  if (QLineEdit* edit = editFieldOf(widget))
    QObject::connect(edit, &QLineEdit::textChanged,
                     [this, &control, &widget](const QString& text) { editedOutside(control, widget, text); });
  if (auto* button = qobject_cast<QPushButton*>(&widget)) {
    QObject::connect(button, &QPushButton::clicked, [this, id] { DialogInput(window_).click(id); });
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    QObject::connect(combo, &QComboBox::activated, [this, id, settle](int index) {
      DialogInput(window_).pick(id, index);
      settle();
    });
  } else if (auto* list = dynamic_cast<LineListView*>(&widget)) {
    list->setPickHandler([this, id, settle](int line) {
      DialogInput(window_).pick(id, line);
      settle();
    });
  }
}

void QtDialogView::mirrorControl(const Control& control, QWidget& widget, std::optional<Aspect> aspect) {
  const bool wasMirroring = std::exchange(mirroring_, true);
  if (aspect)
    mirror(control, widget, *aspect);
  else
    mirrorAll(control, widget);
  mirroring_ = wasMirroring;
}

void QtDialogView::editedOutside(const Control& control, QWidget& widget, const QString& text) {
  if (mirroring_ || text == toQString(control.text())) return;
  // The combo box showing another entry of its own (arrow keys, the wheel, its list): the pick it
  // reports next is the input, not the text it put in its field first.
  if (auto* combo = qobject_cast<QComboBox*>(&widget); combo && combo->currentIndex() != control.selection()) return;
  DialogInput(window_).setText(control.id(), text.toStdString());
  mirrorControl(control, widget);
}

// The core follows the focus the widgets move themselves (Tab), so a combo box's field that the
// focus leaves shows its entry again. A popup of the dialog's own (a combo box's list) is not
// another control.
void QtDialogView::focusMoved(QWidget* now) {
  if (!now || now->window() != dialog_.get()) return;
  if (const Control* control = controlOf(*now)) DialogInput(window_).focus(control->id());
}

const Control* QtDialogView::controlOf(const QWidget& widget) const {
  for (const QWidget* at = &widget; at && at != dialog_.get(); at = at->parentWidget()) {
    const auto found = controls_.find(at);
    if (found != controls_.end()) return found->second;
  }
  return nullptr;
}

void QtDialogView::runModal() {
  if (window_.ended()) return;  // ended in OnInitDialog
  dialog_->show();
  printAccessibleTableIfAsked(window_);
  timersChanged();
  QEventLoop loop;
  loop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  loop_ = nullptr;
  dialog_->hide();
}

void QtDialogView::changed(const Window& window, Aspect aspect) {
  if (window.isDialog()) {
    if (aspect == Aspect::Text) dialog_->setWindowTitle(toQString(window.text()));
    if (aspect == Aspect::Icon)
      dialog_->setWindowIcon(iconFor(window_.icon(ICON_BIG) ? window_.icon(ICON_BIG) : window_.icon(ICON_SMALL)));
    return;
  }
  if (aspect == Aspect::Visible) {
    // Showing or hiding one control may cover or uncover others. Those uncovered show first, so
    // the focus of a button hidden goes on to the one it uncovered, next in tab order.
    for (const bool shown : {true, false})
      for (const std::unique_ptr<Control>& control : window_.controls())
        if (window_.showing(*control) == shown) mirrorControl(*control, *widget(*control), Aspect::Visible);
    return;
  }
  const auto found = widgets_.find(&window);
  if (found != widgets_.end()) mirrorControl(static_cast<const Control&>(window), *found->second, aspect);
}

void QtDialogView::itemAdded(const Control& control, int index) {
  const auto found = widgets_.find(&control);
  if (found == widgets_.end()) return;
  if (auto* list = dynamic_cast<LineListView*>(found->second))
    list->lineAdded(index);
  else
    mirrorControl(control, *found->second, Aspect::Items);
}

void QtDialogView::flushPending() {
  for (const auto& [window, widget] : widgets_)
    if (auto* list = dynamic_cast<LineListView*>(widget)) list->flushScrollRange();
}

void QtDialogView::timersChanged() {
  const std::optional<Millis> due = window_.timers().nextDue();
  if (!due || window_.ended()) {
    timer_.stop();
    return;
  }
  const Millis wait = std::max(Millis{0}, *due - windowSystem().now());
  timer_.start(std::chrono::milliseconds(wait.count()));
}

void QtDialogView::ended() {
  timer_.stop();
  if (loop_) loop_->quit();
}

}  // namespace ostrel::afx::qt
