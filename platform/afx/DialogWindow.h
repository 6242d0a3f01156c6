#pragma once
// The window of an open dialog: its controls in template order (also z-order: the first is in
// front), the focus, the dialog's timers and icons, and how it has ended. Messages that are not
// the window's own go to the owning CDialog's message map.
//
// Created by DoModal (or the headless driver) from a registered template and destroyed when the
// dialog closes. User-interface thread only.

#include <array>
#include <memory>
#include <vector>

#include "platform/afx/Geometry.h"
#include "platform/afx/TimerTable.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afx/Window.h"

class CDialog;

namespace ostrel::afx {

class DialogWindow final : public Window {
 public:
  DialogWindow(CDialog& owner, const DialogTemplate& dialogTemplate);
  ~DialogWindow() override;

  CDialog& owner() const { return owner_; }
  const DialogTemplate& dialogTemplate() const { return template_; }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* control(int id) const;

  // The front-most visible control whose hit rect holds the point; static texts let clicks
  // through. Null when the point hits none.
  Control* controlAt(Point point) const;
  // Visible, and some of it not covered by a visible control in front of it. Whether it
  // is enabled does not matter: a disabled control in front still covers.
  bool reachable(const Control& control) const;
  // Visible, and some of it not covered by a visible control other than a static text in front
  // of it: what the screen shows of it. The same as reachable() for all but static texts.
  bool showing(const Control& control) const;

  Control* focus() const { return focus_; }
  void setFocus(Control& control);

  TimerTable& timers() { return timers_; }
  const TimerTable& timers() const { return timers_; }
  void timersChanged() const;

  HICON icon(WPARAM which) const;  // ICON_BIG or ICON_SMALL

  bool ended() const { return ended_; }
  INT_PTR result() const { return result_; }
  void end(INT_PTR result);
  // Open, not ended, enabled, and no modal box of its own open.
  bool acceptsInput() const;

  DialogView* view() const { return view_.get(); }
  void setView(std::unique_ptr<DialogView> view);

  // WM_SETICON is the window's own; every other message goes to the owner's message map.
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class OwnedModal;

  CDialog& owner_;
  const DialogTemplate& template_;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* focus_ = nullptr;
  TimerTable timers_;
  std::array<HICON, 2> icons_{};
  bool ended_ = false;
  INT_PTR result_ = 0;
  int ownedModals_ = 0;
  std::unique_ptr<DialogView> view_;  // last: it goes first
};

// A modal box (message box, file dialog) owned by a dialog is open for this object's lifetime:
// the dialog takes no input meanwhile, and the box shows the normal cursor. The owner may be null.
class OwnedModal {
 public:
  explicit OwnedModal(DialogWindow* owner);
  ~OwnedModal();
  OwnedModal(const OwnedModal&) = delete;
  OwnedModal& operator=(const OwnedModal&) = delete;

 private:
  DialogWindow* owner_;
  WaitCursorAside waitCursorAside_;
};

}  // namespace ostrel::afx
