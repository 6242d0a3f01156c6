#pragma once
// The user's input to an open dialog, with the semantics both realisations share. A realisation
// turns what its user does into these calls; the headless driver makes them for a test.
//
// - Input reaches a control only while the dialog accepts input (open, not ended, no message
//   box or file dialog of its own open) and only a visible, enabled control that is not wholly
//   covered by visible controls in front of it: template order is z-order, the first control in
//   front. Static texts let clicks through.
// - A click gives the control the focus (an edit field's caret goes to the end of its text); on
//   a button it sends BN_CLICKED.
// - A pick in a combo box sets its selection and edit text and sends CBN_SELCHANGE, also when
//   the entry was selected already; in a list box it sends LBN_SELCHANGE with LBS_NOTIFY.
//   The program's CB_SETCURSEL and LB_SETCURSEL send nothing.
// - A realisation whose widgets keep their own caret hands it over with selectText before the
//   character or paste it applies.
// - A typed character is a WM_CHAR to the control (a combo box's edit field counts as the combo
//   box) that the dialog's PreTranslateMessage sees first and may swallow. Edit fields take
//   printable characters and backspace (0x08) within EM_LIMITTEXT.
// - What a combo box's edit field shows is what the program uses. Once an edit (typed, pasted,
//   cut or deleted) leaves text in the field that names an entry (blanks at either end and the
//   case of letters aside), that entry is selected and CBN_SELCHANGE sent, as for a pick; the
//   text stays as typed until the field loses the focus. Text that names no entry changes
//   nothing, and when the focus moves on (a click elsewhere, a button pressed, Tab) the field
//   shows its selected entry again.
// - A paste is Ctrl+V: PreTranslateMessage sees the character 0x16 and may swallow it (a filter
//   that lets only hexadecimal digits and backspace through stops pastes too); otherwise the
//   text's first line goes in at the caret, cut to the limit. The pasted characters are not
//   offered to PreTranslateMessage.
// - Copy and cut are Ctrl+C and Ctrl+X, the characters 0x03 and 0x18 through PreTranslateMessage
//   likewise; what gets through hands the selection to the realisation's clipboard, and a cut
//   takes it out of the field. Other control characters (Ctrl+Z among them) change nothing.
// - Text set as a whole by other means than the keys (assistive technology setting an edit's
//   text, a middle-click paste in a realisation's widget) goes in as typed: the part that
//   differs from the field's text is selected, then each new character is typed through
//   PreTranslateMessage (or backspace, when the part is only removed), so a character the
//   dialog refuses when typed is refused here too. A combo box takes the entry the whole text
//   names, not one a part of it names on the way.
// - The Delete key in an edit field is WM_KEYDOWN VK_DELETE to the control through
//   PreTranslateMessage; then the selection, or the character after the caret, goes.
// - Enter and Escape are WM_KEYDOWN to the focused control (or to the dialog) through
//   PreTranslateMessage, whose CDialog base ends or commands the dialog (Dialog.h).
// - Closing the window sends WM_CLOSE; the caption's OK button (WS_EX_CAPTIONOKBTN) IDOK.
// - Timers: each timer due is delivered once, however late (TimerTable.h), also while a message
//   box is open, but not once the dialog has ended.

#include <optional>
#include <string>
#include <string_view>

#include "platform/afx/DialogWindow.h"
#include "platform/afx/EditModel.h"
#include "platform/afx/Geometry.h"

namespace ostrel::afx {

class DialogInput {
 public:
  static constexpr char32_t kPasteCharacter = 0x16;  // Ctrl+V
  static constexpr char32_t kCopyCharacter = 0x03;   // Ctrl+C
  static constexpr char32_t kCutCharacter = 0x18;    // Ctrl+X

  explicit DialogInput(DialogWindow& window) : window_(window) {}

  // Each answers whether the input reached the dialog.
  bool click(int id);
  bool clickAt(Point point);
  bool pick(int id, int index);
  bool selectText(int id, TextRange range);
  bool type(int id, char32_t character);
  bool paste(int id, std::string_view text);
  bool setText(int id, std::string_view text);
  // The selected text for the clipboard, or nothing when the input did not reach an edit field
  // or PreTranslateMessage swallowed it.
  std::optional<std::string> copy(int id);
  std::optional<std::string> cut(int id);
  bool pressDelete(int id);
  // The focus moved to the control by Tab or as the dialog opened (in a realisation whose widgets
  // move it themselves): an edit field's text is selected whole, as the dialog manager does.
  bool focus(int id);
  bool key(WPARAM virtualKey);
  bool close();
  bool captionOk();

  // Called by the realisation when the next timer falls due, and when its loop goes idle.
  void deliverDueTimers();

 private:
  Control* reachableControl(int id) const;
  void activate(Control& control);
  bool swallowed(Window& target, UINT message, WPARAM wParam);
  // A typed character without telling a combo box of it; the control, or null when the input did
  // not reach it.
  Control* typeInto(int id, char32_t character);
  void edited(Control& control);
  std::optional<std::string> takeSelection(int id, char32_t character, bool remove);
  void notify(const Control& control, UINT notification);

  DialogWindow& window_;
};

}  // namespace ostrel::afx
