/*
 * Implements the headless Driver, which installs itself as the window system for its lifetime.
 * Each input method wraps one DialogInput call in act(), which counts the call as busy and then
 * settles. nesting_ counts inputs, timers and boxes under way, and settle() does its work only
 * when nesting_ is back at zero: it delivers due timers and destroys an ended dialog that open()
 * started. createView records the session, and the View's destructor reports the window gone so
 * that its result is kept and the session cleared.
 */
#include "platform/afx/testing/Driver.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/Utf8.h"

namespace ostrel::afx::testing {
namespace {

// Marks the loop busy for a scope.
class Busy {
 public:
  // Increments on construction and decrements on destruction, so nesting_ returns to its former
  // value however the scope is left, exceptions included.
  explicit Busy(int& nesting) : nesting_(++nesting) {}
  ~Busy() { --nesting_; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  int& nesting_;
};

}  // namespace

// Nothing to show: tests read the windows themselves. Tells the driver when its window goes.
class Driver::View final : public DialogView {
 public:
  View(Driver& driver, const DialogWindow& window) : driver_(driver), window_(window) {}
  // Runs when the view is destroyed; windowGone then records the result and clears session_ if
  // this view belongs to the session's window.
  ~View() override { driver_.windowGone(window_); }
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  void changed(const Window& /*window*/, Aspect /*aspect*/) override {}
  void timersChanged() override {}
  void ended() override {}

 private:
  Driver& driver_;
  const DialogWindow& window_;
};

// previous_ keeps the system installed before, and the destructor puts it back.
Driver::Driver() : previous_(installWindowSystem(this)) {}

Driver::~Driver() {
  // A dialog still open at the end is closed quietly before the previous window system returns.
  if (session_) closeDialogWindow(session_->owner(), Teardown::Quiet);
  installWindowSystem(previous_);
}

void Driver::open(CDialog& dialog) {
  if (session_) throw std::logic_error("the driver runs one dialog at a time");
  {
    const Busy busy(nesting_);
    if (!openDialogWindow(dialog))
      throw std::logic_error("the dialog's template is not registered, or its window is open");
    // Set only after openDialogWindow, because createView clears it while the window opens; it
    // marks the session as one that settle must destroy once it has ended.
    closesSession_ = true;
  }
  // If OnInitDialog already ended the dialog, this settle closes it at once.
  settle();
}

void Driver::onModal(Script script) { script_ = std::move(script); }

const DialogWindow& Driver::window() const { return session(); }

const Control& Driver::control(int id) const {
  const Control* control = session().control(id);
  if (!control) throw std::out_of_range("the dialog has no control " + std::to_string(id));
  return *control;
}

bool Driver::click(int id) {
  return act([id](DialogInput& input) { return input.click(id); });
}

bool Driver::clickAt(Point point) {
  return act([point](DialogInput& input) { return input.clickAt(point); });
}

bool Driver::pick(int id, int index) {
  return act([id, index](DialogInput& input) { return input.pick(id, index); });
}

bool Driver::pick(int id, std::string_view item) {
  const std::vector<std::string> items = control(id).items();
  const auto found = std::find(items.begin(), items.end(), item);
  // With no exact match the short-circuit answers false, and no input reaches the dialog.
  return found != items.end() && pick(id, static_cast<int>(found - items.begin()));
}

bool Driver::select(int id, TextRange range) {
  return act([id, range](DialogInput& input) { return input.selectText(id, range); });
}

bool Driver::type(int id, std::string_view text) {
  bool reached = true;
  for (const char32_t character : utf8::decode(text))
    reached = act([id, character](DialogInput& input) { return input.type(id, character); }) && reached;
  return reached;
}

std::optional<std::string> Driver::copy(int id) {
  std::optional<std::string> selected;
  // The lambda answers whether there was a selection; copy ignores act's result and returns the
  // selection captured by reference.
  act([id, &selected](DialogInput& input) { return (selected = input.copy(id)).has_value(); });
  return selected;
}

std::optional<std::string> Driver::cut(int id) {
  std::optional<std::string> selected;
  act([id, &selected](DialogInput& input) { return (selected = input.cut(id)).has_value(); });
  return selected;
}

bool Driver::pressDelete(int id) {
  return act([id](DialogInput& input) { return input.pressDelete(id); });
}

bool Driver::paste(int id, std::string_view text) {
  return act([id, text](DialogInput& input) { return input.paste(id, text); });
}

bool Driver::setText(int id, std::string_view text) {
  return act([id, text](DialogInput& input) { return input.setText(id, text); });
}

bool Driver::focus(int id) {
  return act([id](DialogInput& input) { return input.focus(id); });
}

bool Driver::pressEnter() {
  return act([](DialogInput& input) { return input.key(VK_RETURN); });
}

bool Driver::pressEscape() {
  return act([](DialogInput& input) { return input.key(VK_ESCAPE); });
}

bool Driver::close() {
  return act([](DialogInput& input) { return input.close(); });
}

bool Driver::pressCaptionOk() {
  return act([](DialogInput& input) { return input.captionOk(); });
}

void Driver::advance(Millis duration) {
  if (duration < Millis{0}) throw std::logic_error("time does not run backwards");
  // end is fixed before any timer runs, so a handler that sleeps can carry clock_ past it, and max
  // never moves the clock back.
  const Millis end = clock_ + duration;
  {
    const Busy busy(nesting_);
    while (session_ && !session_->ended()) {
      const std::optional<Millis> due = session_->timers().nextDue();
      // With timers due at 100 and 200 and advance(250) from 0, the clock steps to 100 and then
      // 200, delivering each, and ends at 250.
      if (!due || *due > end) break;
      clock_ = std::max(clock_, *due);
      DialogInput(*session_).deliverDueTimers();
    }
    clock_ = std::max(clock_, end);
  }
  // Runs after Busy is gone, so a dialog that a timer ended gets closed.
  settle();
}

std::unique_ptr<DialogView> Driver::createView(DialogWindow& window) {
  if (session_) throw std::logic_error("the driver runs one dialog at a time");
  session_ = &window;
  // Kept false for a DoModal dialog, so settle never destroys it; DoModal closes that dialog
  // itself.
  closesSession_ = false;  // open() takes it on once the window is open
  result_.reset();
  return std::make_unique<View>(*this, window);
}

void Driver::runModal(DialogWindow& window) {
  if (!script_) throw std::logic_error("DoModal needs a script: give one to Driver::onModal");
  // Copied first, so the script may call onModal and replace script_ without destroying the
  // function that is running.
  const Script script = script_;
  script(*this);
  if (!window.ended()) throw std::logic_error("the DoModal script left the dialog open");
}

int Driver::messageBox(const DialogWindow* /*owner*/, const MessageBoxRequest& request) {
  // Recorded before the answer is checked, so a box whose answer throws is still listed.
  boxes_.push_back(request);
  // While the test's handler runs, nesting_ stays above zero: an advance() inside it delivers
  // timers, but its settle does nothing.
  const Busy busy(nesting_);
  const std::vector<int> buttons = request.buttons();
  const int answer = boxAnswer_ ? boxAnswer_(request) : buttons.front();
  if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
    throw std::logic_error("answer " + std::to_string(answer) + " is not a button of the box \"" + request.text + "\"");
  return answer;
}

std::optional<std::string> Driver::chooseFile(const DialogWindow* /*owner*/, const FileDialogRequest& request) {
  fileDialogs_.push_back(request);
  const Busy busy(nesting_);
  return fileAnswer_ ? fileAnswer_(request) : std::nullopt;
}

DialogWindow& Driver::session() const {
  if (!session_) throw std::logic_error("no dialog is open");
  return *session_;
}

bool Driver::act(const std::function<bool(DialogInput&)>& input) {
  bool reached = false;
  {
    const Busy busy(nesting_);
    // The DialogInput lives only inside the busy scope, so it is gone before settle may destroy
    // the window it refers to.
    DialogInput dialogInput(session());
    reached = input(dialogInput);
  }
  settle();
  return reached;
}

void Driver::settle() {
  // Only the outermost call settles. Inside a handler, a box or open(), the work is left to the
  // enclosing call's settle.
  if (nesting_ != 0 || !session_) return;
  const Busy busy(nesting_);
  DialogInput(*session_).deliverDueTimers();
  if (closesSession_ && session_->ended()) closeDialogWindow(session_->owner(), Teardown::Destroy);
}

void Driver::windowGone(const DialogWindow& window) {
  if (session_ != &window) return;
  // A window closed without ending leaves result() empty.
  if (window.ended()) result_ = window.result();
  session_ = nullptr;
}

}  // namespace ostrel::afx::testing
