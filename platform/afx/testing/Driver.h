#pragma once
// The headless realisation of the window system, driven by a test in the user's place.
//
// A Driver installs itself as the window system for its lifetime (one at a time, one thread).
// Its clock is virtual: it starts at 0 and moves only by advance() and by the program's Sleep,
// so timers fire without the test sleeping. The user's input goes through DialogInput, with
// the semantics the Qt realisation shares. After every input, as a real loop does when it goes
// idle, the timers that fell due while a handler was busy are delivered, once each.
//
// A dialog runs either by open(), after which the driver closes it (WM_DESTROY, OnDestroy) as
// soon as it has ended, or by the program's own DoModal, which runs the script given to
// onModal() as its modal loop; the script must end the dialog, and DoModal closes it.
//
// Message boxes and file dialogs are recorded and answered by the test's handlers. Inside a
// handler the test may let time pass — the dialog's timers keep firing — but the dialog takes
// no input. Without a handler a box is answered with its first button and a file dialog is
// cancelled.
//
// Misuse — input with no dialog open, an answer the box does not offer, a second dialog at once,
// a script that leaves its dialog open — throws std::logic_error; asking for a control the
// dialog does not have throws std::out_of_range.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/afx/Dialog.h"
#include "platform/afx/DialogInput.h"
#include "platform/afx/DialogWindow.h"
#include "platform/afx/WindowSystem.h"

namespace ostrel::afx::testing {

class Driver : private WindowSystem {
 public:
  using Script = std::function<void(Driver&)>;
  using MessageBoxAnswer = std::function<int(const MessageBoxRequest&)>;
  using FileDialogAnswer = std::function<std::optional<std::string>(const FileDialogRequest&)>;

  Driver();
  ~Driver() override;
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // The dialog: opened as DoModal opens it (window, OnInitDialog), or by the program's DoModal.
  void open(CDialog& dialog);
  void onModal(Script script);
  bool isOpen() const { return session_ != nullptr; }
  // How the last dialog ended (EndDialog's result); nothing while it runs or if it never ended.
  std::optional<INT_PTR> result() const { return result_; }
  const DialogWindow& window() const;
  const Control& control(int id) const;

  // The user. Each answers whether the input reached the dialog (DialogInput.h).
  bool click(int id);
  bool clickAt(Point point);
  bool pick(int id, int index);
  bool pick(int id, std::string_view item);  // the first entry with exactly that text
  bool select(int id, TextRange range);
  // Each character (UTF-8) typed in turn; backspace is "\b".
  bool type(int id, std::string_view text);
  bool paste(int id, std::string_view text);
  // The field's whole text set as assistive technology sets it.
  bool setText(int id, std::string_view text);
  // The focus moved on by Tab.
  bool focus(int id);
  // The selection the clipboard would get (DialogInput.h), or nothing.
  std::optional<std::string> copy(int id);
  std::optional<std::string> cut(int id);
  bool pressDelete(int id);
  bool pressEnter();
  bool pressEscape();
  bool close();
  bool pressCaptionOk();

  // Time.
  Millis now() const override { return clock_; }
  // Moves the clock on, delivering every timer that falls due on the way in order. A handler
  // that sleeps may carry the clock past the end.
  void advance(Millis duration);

  // Whether the program shows the wait cursor (WaitCursor.h) at this moment.
  bool waitCursor() const { return waitCursor_; }

  // Boxes (each as the program asked for it, its details included) and file dialogs, in the order
  // they opened.
  void onMessageBox(MessageBoxAnswer answer) { boxAnswer_ = std::move(answer); }
  const std::vector<MessageBoxRequest>& messageBoxes() const { return boxes_; }
  void onFileDialog(FileDialogAnswer answer) { fileAnswer_ = std::move(answer); }
  const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }

 private:
  class View;

  std::unique_ptr<DialogView> createView(DialogWindow& window) override;
  void runModal(DialogWindow& window) override;
  int messageBox(const DialogWindow* owner, const MessageBoxRequest& request) override;
  std::optional<std::string> chooseFile(const DialogWindow* owner, const FileDialogRequest& request) override;
  void sleep(Millis duration) override { clock_ += duration; }
  void showWaitCursor(bool shown) override { waitCursor_ = shown; }

  DialogWindow& session() const;
  // Runs one input, then settles as an idle loop does.
  bool act(const std::function<bool(DialogInput&)>& input);
  void settle();
  void windowGone(const DialogWindow& window);

  WindowSystem* previous_;
  Millis clock_{0};
  DialogWindow* session_ = nullptr;
  bool closesSession_ = false;  // opened by open(), not by DoModal
  int nesting_ = 0;             // inputs, timers and boxes under way: the loop is not idle
  std::optional<INT_PTR> result_;
  bool waitCursor_ = false;
  Script script_;
  MessageBoxAnswer boxAnswer_;
  std::vector<MessageBoxRequest> boxes_;
  FileDialogAnswer fileAnswer_;
  std::vector<FileDialogRequest> fileDialogs_;
};

}  // namespace ostrel::afx::testing
