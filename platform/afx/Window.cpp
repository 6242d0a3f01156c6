/*
 * Implements the windows behind HWND: the base keeps text, enabled and visible state plus the link
 * to a CWnd wrapper, and Control adds an edit model and a list model chosen by its template's kind
 * and style. Each change passes through changed, which reports it to the dialog's view only when
 * one is attached. A drop-down combo box holds both models, and chosen_ remembers the entry its
 * edit field falls back to.
 */
#include "platform/afx/Window.h"

#include <string>

#include "platform/afx/DialogWindow.h"
#include "platform/afx/Wnd.h"

namespace ostrel::afx {

Window::Window(DialogWindow& dialog, int id, std::string text) : dialog_(dialog), id_(id), text_(std::move(text)) {}

Window::~Window() {
  // Both wrappers are pointed at nothing, so a CWnd that outlives the window no longer refers to
  // it.
  if (bound_) bound_->m_hWnd = nullptr;
  if (own_) own_->m_hWnd = nullptr;
}

// The dialog's own window is its own dialog_, so an address comparison tells it from its controls.
bool Window::isDialog() const { return static_cast<const Window*>(&dialog_) == this; }

void Window::setText(std::string_view text) {
  text_ = text;
  changed(Aspect::Text);
}

void Window::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  changed(Aspect::Enabled);
}

void Window::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  changed(Aspect::Visible);
}

CWnd& Window::wrapper() {
  if (bound_) return *bound_;
  // Made on first use and kept for the window's life, so repeated calls return the same wrapper.
  if (!own_) {
    own_ = std::make_unique<CWnd>();
    own_->m_hWnd = this;
  }
  return *own_;
}

void Window::bind(CWnd& wrapper) {
  // A wrapper bound elsewhere is released by its old window first, and this window's previous
  // wrapper is let go, so each side names one partner.
  if (wrapper.m_hWnd) wrapper.m_hWnd->unbind(wrapper);
  if (bound_) bound_->m_hWnd = nullptr;
  bound_ = &wrapper;
  wrapper.m_hWnd = this;
}

void Window::unbind(const CWnd& wrapper) {
  if (bound_ == &wrapper) {
    bound_->m_hWnd = nullptr;
    bound_ = nullptr;
  }
}

void Window::changed(Aspect aspect) const {
  if (DialogView* view = dialog_.view()) view->changed(*this, aspect);
}

DialogWindow* dialogOf(HWND window) { return window ? &window->dialog() : nullptr; }

Control::Control(DialogWindow& dialog, const ControlTemplate& controlTemplate, std::string accessibleName)
    : Window(dialog, controlTemplate.id, controlTemplate.text),
      template_(controlTemplate),
      accessibleName_(std::move(accessibleName)) {
  const bool combo = kind() == ControlKind::ComboBox;
  // Plain edits and CBS_DROPDOWN combo boxes get an edit field; only a plain edit starts with the
  // template text, a combo box's field starting empty.
  if (kind() == ControlKind::Edit || (combo && (style() & CBS_DROPDOWN))) {
    edit_.emplace();
    if (!combo) edit_->setText(controlTemplate.text);
  }
  if (combo || kind() == ControlKind::ListBox) {
    list_.emplace((style() & (combo ? CBS_SORT : LBS_SORT)) != 0);
    for (const std::string& item : controlTemplate.items) list_->add(item);
  }
}

std::string Control::objectName() const { return id() == IDC_STATIC ? std::string() : std::to_string(id()); }

void Control::setTip(std::string tip) {
  if (tip_ == tip) return;
  tip_ = std::move(tip);
  changed(Aspect::Tip);
}

std::string Control::text() const {
  if (edit_) return edit_->text();
  // Any control other than a combo box gives the window text, as does a combo box with no
  // selection.
  if (kind() != ControlKind::ComboBox || list_->selection() < 0) return Window::text();
  return std::string(item(list_->selection()));
}

void Control::setText(std::string_view text) {
  if (!edit_) {
    Window::setText(text);
    return;
  }
  edit_->setText(text);
  changed(Aspect::Text);
}

int Control::itemCount() const { return list_ ? list_->count() : 0; }

std::vector<std::string> Control::items() const {
  std::vector<std::string> copy;
  copy.reserve(static_cast<std::size_t>(itemCount()));
  for (int index = 0; index < itemCount(); ++index) copy.emplace_back(item(index));
  return copy;
}

int Control::selection() const { return list_ ? list_->selection() : -1; }

std::size_t Control::limit() const { return edit_ ? edit_->limit() : EditModel::kNoLimit; }

TextRange Control::textSelection() const { return edit_ ? edit_->selection() : TextRange{0, 0}; }

void Control::focusGained() {
  if (!edit_) return;
  // Remembers the entry shown when typing may begin, so selectNamedEntry can fall back to it.
  chosen_ = selection();
  edit_->moveCaretToEnd();
  changed(Aspect::Text);
}

void Control::focusLost() {
  // Only a combo box with an edit field and a selection rewrites its text here.
  if (!edit_ || !list_ || list_->selection() < 0) return;
  chosen_ = list_->selection();
  const std::string_view entry = item(list_->selection());
  if (edit_->text() == entry) return;
  edit_->setText(entry);
  changed(Aspect::Text);
}

void Control::selectText(TextRange range) {
  if (!edit_) return;
  edit_->select(range);
  changed(Aspect::Text);
}

void Control::typeCharacter(char32_t character) {
  if (edit_ && edit_->type(character)) changed(Aspect::Text);
}

void Control::pasteText(std::string_view text) {
  if (edit_ && edit_->paste(text) > 0) changed(Aspect::Text);
}

void Control::deleteForward() {
  if (edit_ && edit_->deleteForward()) changed(Aspect::Text);
}

std::string Control::selectedText() const { return edit_ ? edit_->selectedText() : std::string(); }

void Control::chooseItem(int index) { selectItem(index); }

bool Control::selectNamedEntry() {
  if (!edit_ || !list_) return false;
  // chosen_ is left unchanged, so it still names the entry from before typing: with items A, B and
  // chosen_ 0, typing B selects 1 and returns true; typing Bx then finds no entry and selects 0
  // again.
  const int named = list_->find(edit_->text());
  const int entry = named >= 0 ? named : chosen_;
  if (entry == list_->selection()) return false;
  list_->select(entry);
  changed(Aspect::Selection);
  return true;
}

LRESULT Control::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (kind()) {
    case ControlKind::ComboBox: return listMessage(message, wParam, lParam, true);
    case ControlKind::ListBox: return listMessage(message, wParam, lParam, false);
    case ControlKind::Edit:
      if (message == EM_LIMITTEXT) edit_->setLimit(static_cast<std::size_t>(wParam));
      return 0;
    case ControlKind::Static:
    case ControlKind::Button: return 0;
  }
  return 0;
}

// Combo boxes and list boxes take the same requests under their own message numbers.
LRESULT Control::listMessage(UINT message, WPARAM wParam, LPARAM lParam, bool combo) {
  const LRESULT error = combo ? CB_ERR : LB_ERR;
  // A null text pointer is refused with the error value instead of being added.
  if (message == (combo ? CB_ADDSTRING : LB_ADDSTRING)) return lParam ? addItem(lParam) : error;
  if (message == (combo ? CB_SETCURSEL : LB_SETCURSEL)) {
    const auto index = static_cast<INT_PTR>(wParam);
    // An index outside [0, count), such as 5 with three items, is passed on as -1: no selection.
    const bool inRange = index >= 0 && index < list_->count();
    return selectItem(inRange ? static_cast<int>(index) : -1) ? index : error;
  }
  if (message == (combo ? CB_GETCURSEL : LB_GETCURSEL)) return list_->selection() < 0 ? error : list_->selection();
  if (message == (combo ? CB_GETCOUNT : LB_GETCOUNT)) return list_->count();
  if (message == (combo ? CB_RESETCONTENT : LB_RESETCONTENT)) resetContent();
  return 0;
}

LRESULT Control::addItem(LPARAM text) {
  const int index = list_->add(reinterpret_cast<LPCTSTR>(text));
  // An insert at or before the remembered entry shifts it along: chosen_ 2 and a sorted insert at
  // 1 give chosen_ 3, still the same entry.
  if (chosen_ >= index) ++chosen_;
  if (DialogView* view = dialog().view()) view->itemAdded(*this, index);
  return index;
}

// A combo box's edit field shows the item selected, and empties when none is.
bool Control::selectItem(int index) {
  const bool selected = list_->select(index);
  // A program's or user's pick also becomes the fallback entry for later typing.
  chosen_ = list_->selection();
  changed(Aspect::Selection);
  if (edit_) {
    edit_->setText(selected ? item(index) : std::string_view());
    changed(Aspect::Text);
  }
  return selected;
}

void Control::resetContent() {
  list_->clear();
  chosen_ = -1;
  changed(Aspect::Items);
  if (edit_) {
    edit_->setText({});
    changed(Aspect::Text);
  }
}

}  // namespace ostrel::afx
