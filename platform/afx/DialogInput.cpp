/*
 * Turns user actions into a dialog's messages. Most entry points find the control through
 * reachableControl and give it the focus. They offer the keystroke to the owner's
 * PreTranslateMessage through swallowed, and change the control's model only when it is not
 * swallowed. edited then lets a combo box select the entry its text names and send CBN_SELCHANGE.
 * setText reduces a whole new text to a selection plus typed characters, so it meets the same
 * filters as typing. Due timers go to their callback or to the dialog as WM_TIMER.
 */
#include "platform/afx/DialogInput.h"

#include <algorithm>
#include <string>

#include "platform/afx/Dialog.h"
#include "platform/afx/Utf8.h"
#include "platform/afx/WindowSystem.h"

namespace ostrel::afx {
namespace {

// Message times are the window system's clock count, narrowed to a DWORD; the same clock decides
// which timers are due.
DWORD messageTime() { return static_cast<DWORD>(windowSystem().now().count()); }

}  // namespace

bool DialogInput::click(int id) {
  Control* control = reachableControl(id);
  if (!control) return false;
  activate(*control);
  return true;
}

bool DialogInput::clickAt(Point point) {
  Control* control = window_.controlAt(point);
  // By position rather than id, so the enabled and accepts-input checks are made here.
  if (!control || !control->enabled() || !window_.acceptsInput()) return false;
  activate(*control);
  return true;
}

bool DialogInput::pick(int id, int index) {
  Control* control = reachableControl(id);
  // The index must lie among the items: with 3 items, 0 to 2 pass and -1 or 3 refuse.
  if (!control || index < 0 || index >= control->itemCount()) return false;
  window_.setFocus(*control);
  control->chooseItem(index);
  // A combo box always hears of the pick; a list box only with LBS_NOTIFY.
  if (control->kind() == ControlKind::ComboBox)
    notify(*control, CBN_SELCHANGE);
  else if (control->style() & LBS_NOTIFY)
    notify(*control, LBN_SELCHANGE);
  return true;
}

bool DialogInput::selectText(int id, TextRange range) {
  Control* control = reachableControl(id);
  if (!control || !control->hasEditField()) return false;
  window_.setFocus(*control);
  control->selectText(range);
  return true;
}

bool DialogInput::type(int id, char32_t character) {
  Control* control = typeInto(id, character);
  // Unlike setText, type lets a combo box react after this single character.
  if (control) edited(*control);
  return control != nullptr;
}

Control* DialogInput::typeInto(int id, char32_t character) {
  Control* control = reachableControl(id);
  if (!control) return nullptr;
  window_.setFocus(*control);
  // A swallowed character still moved the focus and still counts as reaching the control.
  if (!swallowed(*control, WM_CHAR, character)) control->typeCharacter(character);
  return control;
}

bool DialogInput::paste(int id, std::string_view text) {
  Control* control = reachableControl(id);
  if (!control) return false;
  window_.setFocus(*control);
  // The paste is offered as one Ctrl+V; once it passes, the text goes in without its characters
  // being offered.
  if (!swallowed(*control, WM_CHAR, kPasteCharacter)) {
    control->pasteText(text);
    edited(*control);
  }
  return true;
}

bool DialogInput::setText(int id, std::string_view text) {
  Control* control = reachableControl(id);
  if (!control || !control->hasEditField()) return false;
  // Decoded to code points, so the common head and tail count characters, not UTF-8 bytes.
  const std::u32string before = utf8::decode(control->text());
  const std::u32string after = utf8::decode(text);
  const auto common = [](auto first, auto last, auto other, auto otherLast) {
    return static_cast<std::size_t>(std::mismatch(first, last, other, otherLast).first - first);
  };
  const std::size_t head = common(before.begin(), before.end(), after.begin(), after.end());
  // Capping the tail at after.size() - head keeps head and tail from overlapping. For before
  // "abcd" and after "abXd": head 2, tail 1, selection {2,3}, added "X". For before "aaa" and
  // after "aa": head 2, the raw tail of 1 is capped to 0, selection {2,3}, and nothing is added,
  // so one backspace removes it.
  const std::size_t tail =
      std::min(common(before.rbegin(), before.rend() - static_cast<std::ptrdiff_t>(head), after.rbegin(), after.rend()),
               after.size() - head);
  if (!selectText(id, {head, before.size() - tail})) return false;
  const std::u32string_view added = std::u32string_view(after).substr(head, after.size() - head - tail);
  // An unchanged text types nothing and notifies nothing.
  if (added.empty() && head == before.size() - tail) return true;
  // A combo box hears of the text once it is all in: no entry a part of it names gets chosen.
  bool reached = true;
  if (added.empty())
    reached = typeInto(id, EditModel::kBackspace) != nullptr;
  else
    for (const char32_t character : added) reached = reached && typeInto(id, character) != nullptr;
  // edited runs once with the whole text, also when a character failed.
  edited(*control);
  return reached;
}

std::optional<std::string> DialogInput::copy(int id) { return takeSelection(id, kCopyCharacter, false); }

std::optional<std::string> DialogInput::cut(int id) { return takeSelection(id, kCutCharacter, true); }

std::optional<std::string> DialogInput::takeSelection(int id, char32_t character, bool remove) {
  Control* control = reachableControl(id);
  if (!control || !control->hasEditField()) return std::nullopt;
  window_.setFocus(*control);
  if (swallowed(*control, WM_CHAR, character)) return std::nullopt;
  std::string selected = control->selectedText();
  // Cutting an empty selection leaves the field alone and notifies nothing.
  if (remove && !selected.empty()) {
    control->deleteForward();
    edited(*control);
  }
  return selected;
}

bool DialogInput::pressDelete(int id) {
  Control* control = reachableControl(id);
  if (!control || !control->hasEditField()) return false;
  window_.setFocus(*control);
  if (!swallowed(*control, WM_KEYDOWN, VK_DELETE)) {
    control->deleteForward();
    edited(*control);
  }
  return true;
}

bool DialogInput::focus(int id) {
  Control* control = reachableControl(id);
  if (!control) return false;
  if (window_.focus() == control) return true;  // back from another window: the caret stays
  window_.setFocus(*control);
  // From 0 to kNoLimit selects the whole text, however long.
  control->selectText({0, EditModel::kNoLimit});
  return true;
}

bool DialogInput::key(WPARAM virtualKey) {
  if (!window_.acceptsInput()) return false;
  // Without a focused control the key goes to the dialog itself.
  Window& target = window_.focus() ? static_cast<Window&>(*window_.focus()) : window_;
  swallowed(target, WM_KEYDOWN, virtualKey);
  return true;
}

bool DialogInput::close() {
  if (!window_.acceptsInput()) return false;
  // It goes through the owner's message handling, so CDialog turns it into OnCancel unless the
  // message map handles it first.
  window_.owner().SendMessage(WM_CLOSE);
  return true;
}

bool DialogInput::captionOk() {
  if (!window_.acceptsInput() || !(window_.dialogTemplate().exStyle & WS_EX_CAPTIONOKBTN)) return false;
  window_.owner().SendMessage(WM_COMMAND, commandParam(IDOK, BN_CLICKED));
  return true;
}

void DialogInput::deliverDueTimers() {
  if (window_.ended()) return;
  // Each due timer is handed over once. A handler may end the dialog, so the loop stops then, and
  // it skips entries the table no longer holds as current.
  for (const TimerTable::Due& due : window_.timers().takeDue(windowSystem().now())) {
    if (window_.ended()) break;
    if (!window_.timers().isCurrent(due)) continue;
    // A timer with a callback gets it called with the dialog window; otherwise the owner gets
    // WM_TIMER carrying the timer id.
    if (due.proc)
      due.proc(&window_, WM_TIMER, due.id, messageTime());
    else
      window_.owner().SendMessage(WM_TIMER, due.id);
  }
  // Runs once per call, also after an early break.
  window_.timersChanged();
}

Control* DialogInput::reachableControl(int id) const {
  Control* control = window_.control(id);
  // One gate for id-based input: the control must exist and be enabled, the dialog must accept
  // input, and the control must not be covered.
  if (!control || !control->enabled() || !window_.acceptsInput() || !window_.reachable(*control)) return nullptr;
  return control;
}

void DialogInput::activate(Control& control) {
  window_.setFocus(control);
  // Only buttons notify on activation; other controls just take the focus.
  if (control.kind() == ControlKind::Button) notify(control, BN_CLICKED);
}

bool DialogInput::swallowed(Window& target, UINT message, WPARAM wParam) {
  // PreTranslateMessage answering nonzero means the message was swallowed and the caller skips its
  // own effect.
  MSG msg{&target, message, wParam, 0, messageTime()};
  return window_.owner().PreTranslateMessage(&msg) != FALSE;
}

void DialogInput::edited(Control& control) {
  // Only when the text chose an entry does CBN_SELCHANGE follow.
  if (control.selectNamedEntry()) notify(control, CBN_SELCHANGE);
}

void DialogInput::notify(const Control& control, UINT notification) {
  window_.owner().SendMessage(WM_COMMAND, commandParam(control.id(), notification));
}

}  // namespace ostrel::afx
