/*
 * Builds one Control per template row in template order, then links each control to the label that
 * labelOf picks by finding that label's index in the template. Hit testing walks the controls
 * front to back and takes the first match. reachable and showing test every dialog-unit cell of a
 * control's hit rect. end stores a result and tells the view only the first time. OwnedModal
 * counts the modal boxes open over the window, and acceptsInput refuses input while any are open.
 */
#include "platform/afx/DialogWindow.h"

#include <utility>

#include "platform/afx/Accessibility.h"
#include "platform/afx/Dialog.h"

namespace ostrel::afx {

DialogWindow::DialogWindow(CDialog& owner, const DialogTemplate& dialogTemplate)
    : Window(*this, 0, dialogTemplate.caption), owner_(owner), template_(dialogTemplate) {
  for (const ControlTemplate& control : dialogTemplate.controls)
    controls_.push_back(std::make_unique<Control>(*this, control, accessibleName(dialogTemplate, control)));
  for (const auto& control : controls_) {
    const ControlTemplate* label = labelOf(dialogTemplate, control->controlTemplate());
    // The pointer difference is the label's index in the template's controls, and it is valid for
    // controls_ because both were filled in the same order.
    if (label) control->setLabel(controls_[static_cast<std::size_t>(label - dialogTemplate.controls.data())].get());
  }
}

DialogWindow::~DialogWindow() = default;

Control* DialogWindow::control(int id) const {
  for (const auto& control : controls_)
    if (control->id() == id) return control.get();
  return nullptr;
}

Control* DialogWindow::controlAt(Point point) const {
  // Static texts are skipped, so a click on a label falls through to whatever lies behind it.
  for (const auto& control : controls_)
    if (control->visible() && control->kind() != ControlKind::Static && control->hitRect().contains(point))
      return control.get();
  return nullptr;
}

bool DialogWindow::reachable(const Control& control) const {
  if (!control.visible()) return false;
  const Rect rect = control.hitRect();
  // Each cell asks controlAt, so a 50 by 14 rect can make 700 walks over the controls.
  for (int y = rect.y; y < rect.bottom(); ++y)
    for (int x = rect.x; x < rect.right(); ++x)
      if (controlAt({x, y}) == &control) return true;
  return false;
}

bool DialogWindow::showing(const Control& control) const {
  if (!control.visible()) return false;
  const auto coveredAt = [&](Point point) {
    for (const auto& other : controls_) {
      // Reaching the control itself means nothing in front covers this cell, because controls
      // after it lie behind it.
      if (other.get() == &control) return false;
      // A static text in front does not cover, so a static control can be showing although
      // controlAt never returns it and reachable is false for it.
      if (other->visible() && other->kind() != ControlKind::Static && other->hitRect().contains(point)) return true;
    }
    return false;
  };
  const Rect rect = control.hitRect();
  for (int y = rect.y; y < rect.bottom(); ++y)
    for (int x = rect.x; x < rect.right(); ++x)
      if (!coveredAt({x, y})) return true;
  return false;
}

void DialogWindow::setFocus(Control& control) {
  // When the focus does not move, neither control is told anything.
  if (focus_ == &control) return;
  if (focus_) focus_->focusLost();
  focus_ = &control;
  control.focusGained();
}

void DialogWindow::timersChanged() const {
  if (view_) view_->timersChanged();
}

HICON DialogWindow::icon(WPARAM which) const { return which < icons_.size() ? icons_[which] : nullptr; }

void DialogWindow::end(INT_PTR result) {
  // The result is stored before the check, so a later end replaces the result while the view still
  // hears of the end once.
  result_ = result;
  if (ended_) return;
  ended_ = true;
  if (view_) view_->ended();
}

bool DialogWindow::acceptsInput() const { return !ended_ && ownedModals_ == 0 && enabled(); }

void DialogWindow::setView(std::unique_ptr<DialogView> view) { view_ = std::move(view); }

LRESULT DialogWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETICON) {
    // Only the two slots of icons_ exist; any other index changes nothing and reports no previous
    // icon.
    if (wParam >= icons_.size()) return 0;
    const HICON previous = std::exchange(icons_[wParam], reinterpret_cast<HICON>(lParam));
    changed(Aspect::Icon);
    return reinterpret_cast<LRESULT>(previous);
  }
  // The owner is reached through its CWnd base, and every such message answers 0.
  static_cast<CWnd&>(owner_).OnWndMsg(message, wParam);
  return 0;
}

OwnedModal::OwnedModal(DialogWindow* owner) : owner_(owner) {
  // With a null owner nothing is counted; the destructor undoes the count on the same owner, so
  // nested boxes balance.
  if (owner_) ++owner_->ownedModals_;
}

OwnedModal::~OwnedModal() {
  if (owner_) --owner_->ownedModals_;
}

}  // namespace ostrel::afx
