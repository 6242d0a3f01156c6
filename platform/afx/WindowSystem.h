#pragma once
// The seam between the framework's core and a realisation: Qt Widgets for the programs, or the
// headless driver for tests (testing/Driver.h).
//
// The core keeps every window's state (Window.h) and the semantics of user input
// (DialogInput.h), so both realisations share them. A realisation shows that state through a
// DialogView, turns its user's actions into DialogInput calls, runs the modal loops, shows
// message boxes and file dialogs, and keeps the clock.
//
// Everything runs on the user-interface thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/afx/FileDialogRequest.h"
#include "platform/afx/MessageBoxRequest.h"

namespace ostrel::afx {

class Control;
class DialogWindow;
class Window;
using Millis = std::chrono::milliseconds;

// What changed in a window, for its view to show.
enum class Aspect {
  Text,  // caption, or an edit field's text and selection
  Enabled,
  Visible,
  Items,      // a list's items, and with them the selection's index
  Selection,  // a list's selection (a combo box's edit text comes as Text)
  Icon,       // the dialog's icons
  Tip,        // a control's tool tip, and with it its accessible description
};

// One dialog window as the realisation shows it; lives until the window is destroyed.
class DialogView {
 public:
  virtual ~DialogView() = default;
  // window is the dialog or one of its controls.
  virtual void changed(const Window& window, Aspect aspect) = 0;
  // One item was added to the control's list at index; the selection's index may have moved
  // with it. A view that shows no items one by one takes it as a change of them all.
  virtual void itemAdded(const Control& control, int index);
  // Timers were set, killed or delivered: the next falls due at the window's timers().nextDue().
  // When it does, the realisation calls DialogInput::deliverDueTimers.
  virtual void timersChanged() = 0;
  // EndDialog was called: the modal loop is to return.
  virtual void ended() = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // A new dialog window, before OnInitDialog: its controls stand with the template's state.
  virtual std::unique_ptr<DialogView> createView(DialogWindow& window) = 0;
  // Shows the window and runs its modal loop until it has ended.
  virtual void runModal(DialogWindow& window) = 0;
  // A modal message box; returns the button chosen (one of request.buttons()). The owner, if
  // any, takes no input meanwhile, but its timers keep firing.
  virtual int messageBox(const DialogWindow* owner, const MessageBoxRequest& request) = 0;
  // A modal file dialog, like a message box; the full path chosen, or nothing when cancelled.
  virtual std::optional<std::string> chooseFile(const DialogWindow* owner, const FileDialogRequest& request) = 0;
  // The wait cursor over every window of the program, or the normal cursor again (WaitCursor.h).
  // The wait cursor has reached the screen when this returns: the thread is about to block.
  virtual void showWaitCursor(bool shown) = 0;
  virtual Millis now() const = 0;
  // Blocks the thread: no message is handled meanwhile.
  virtual void sleep(Millis duration) = 0;
};

// The installed realisation. Using windows with none installed is a programming error that ends
// the process with a message.
WindowSystem& windowSystem();
// Installs a realisation (or none, with null) and returns the one installed before.
WindowSystem* installWindowSystem(WindowSystem* system);

}  // namespace ostrel::afx
