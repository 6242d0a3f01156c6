#pragma once
// The windows behind HWND: a dialog (DialogWindow.h) and its controls, with the state both
// realisations show — text, enabled, visible, a list's items and selection, an edit field's text,
// selection and limit — and the class messages programs send them. Every change is told to the
// dialog's view.
//
// A window belongs to its dialog and lives from DoModal's start to its end. User-interface
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/afx/DialogTemplate.h"
#include "platform/afx/EditModel.h"
#include "platform/afx/ListModel.h"
#include "platform/afx/WinTypes.h"
#include "platform/afx/WindowSystem.h"

class CWnd;

namespace ostrel::afx {

class DialogWindow;

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  int id() const { return id_; }
  bool isDialog() const;
  DialogWindow& dialog() { return dialog_; }
  const DialogWindow& dialog() const { return dialog_; }

  virtual std::string text() const { return text_; }
  // The program's text (SetWindowText): an edit's limit does not apply.
  virtual void setText(std::string_view text);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool visible() const { return visible_; }
  void setVisible(bool visible);

  // A message sent with SendMessage. 0 for one the window's class does not know.
  virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // The wrapper that stands for the window: the one bound to it, else one of the window's own.
  CWnd& wrapper();
  // Points wrapper at this window; the window points it at nothing when either goes away.
  void bind(CWnd& wrapper);
  void unbind(const CWnd& wrapper);

 protected:
  Window(DialogWindow& dialog, int id, std::string text);
  void changed(Aspect aspect) const;

 private:
  DialogWindow& dialog_;
  int id_;
  std::string text_;
  bool enabled_ = true;
  bool visible_ = true;
  CWnd* bound_ = nullptr;
  std::unique_ptr<CWnd> own_;
};

// The dialog a window belongs to, or null for no window.
DialogWindow* dialogOf(HWND window);

// A control made from its template row, visible and enabled.
class Control final : public Window {
 public:
  Control(DialogWindow& dialog, const ControlTemplate& controlTemplate, std::string accessibleName);

  ControlKind kind() const { return template_.kind; }
  DWORD style() const { return template_.style; }
  const Rect& rect() const { return template_.rect; }
  Rect hitRect() const { return ostrel::afx::hitRect(template_); }
  const ControlTemplate& controlTemplate() const { return template_; }
  const std::string& accessibleName() const { return accessibleName_; }
  // The static text that names the control (Accessibility.h), or null.
  const Control* label() const { return label_; }
  void setLabel(const Control* label) { label_ = label; }
  // The control id, as the realisation names the widget; empty for IDC_STATIC.
  std::string objectName() const;
  // The text shown while the pointer rests on the control (CToolTipCtrl::AddTool); empty for none.
  const std::string& tip() const { return tip_; }
  void setTip(std::string tip);
  // What assistive technology reads besides the name: words, so the tip; the control id is the
  // widget's object name instead, which a screen reader does not read out.
  const std::string& accessibleDescription() const { return tip_; }

  // A combo box's text is its edit field's (or its selected item's, without an edit field).
  std::string text() const override;
  void setText(std::string_view text) override;

  // No items, -1, no limit and no selection for controls without a list or an edit field.
  int itemCount() const;
  // index in [0, itemCount()).
  std::string_view item(int index) const { return list_->item(index); }
  // A copy of every item, for a test to compare.
  std::vector<std::string> items() const;
  int selection() const;
  bool hasEditField() const { return edit_.has_value(); }
  std::size_t limit() const;
  TextRange textSelection() const;

  // What user input does once it has reached the control (DialogInput).
  void focusGained();
  // A combo box's edit field shows its selected entry again: text typed into it that named no
  // entry is refused, and text that named one takes the entry's own spelling.
  void focusLost();
  void selectText(TextRange range);
  void typeCharacter(char32_t character);
  void pasteText(std::string_view text);
  void deleteForward();
  // Empty without an edit field.
  std::string selectedText() const;
  void chooseItem(int index);
  // After an edit of a combo box's field: the entry its text names becomes the selection, the
  // text left as typed; text that names none brings back the entry the field had before the
  // user began to type, which it shows again once the focus moves on. True when the selection
  // changed, for the caller to notify as for a pick.
  bool selectNamedEntry();

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT listMessage(UINT message, WPARAM wParam, LPARAM lParam, bool combo);
  LRESULT addItem(LPARAM text);
  bool selectItem(int index);
  void resetContent();

  const ControlTemplate& template_;
  std::string accessibleName_;
  const Control* label_ = nullptr;
  std::string tip_;
  std::optional<EditModel> edit_;
  std::optional<ListModel> list_;
  int chosen_ = -1;  // a combo box's entry as picked, set or shown when the focus last moved
};

}  // namespace ostrel::afx
