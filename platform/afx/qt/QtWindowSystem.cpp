/*
 * Implements the window system on Qt Widgets. Construction installs this object through
 * installWindowSystem, and destruction reinstalls whichever system it replaced. Each dialog window
 * gets a QtDialogView, which runs its modal loop. Message boxes and file dialogs run Qt's own exec
 * loops, parented to the owner's QDialog when the owner has a Qt view. Core button ids map to Qt
 * standard buttons through a fixed table, and clicked buttons map back by search.
 */
#include "platform/afx/qt/QtWindowSystem.h"

#include <xcb/xcb.h>

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <algorithm>
#include <thread>

#include "platform/afx/qt/ControlWidgets.h"
#include "platform/afx/qt/FileFilters.h"
#include "platform/afx/qt/QtDialogView.h"

namespace ostrel::afx::qt {
namespace {

struct ButtonId {
  int id;
  QMessageBox::StandardButton button;
};

// Lists each core button id with the Qt standard button that shows it; an id not listed here shows
// as Ok.
constexpr ButtonId kButtons[] = {
    {IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}, {IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};

QMessageBox::StandardButton buttonFor(int id) {
  for (const ButtonId& entry : kButtons)
    if (entry.id == id) return entry.button;
  return QMessageBox::Ok;
}

// Gives the parent for a Qt box: the owner's QDialog when the owner has a Qt view; otherwise null,
// which makes the box top-level.
QWidget* ownerWidget(const DialogWindow* owner) {
  QtDialogView* view = owner ? QtDialogView::of(*owner) : nullptr;
  return view ? &view->dialog() : nullptr;
}

}  // namespace

// installWindowSystem returns the system it replaces, kept for the destructor to reinstall. The
// clock starts here, so now() counts from construction.
QtWindowSystem::QtWindowSystem() : previous_(installWindowSystem(this)) { clock_.start(); }

QtWindowSystem::~QtWindowSystem() { installWindowSystem(previous_); }

std::unique_ptr<DialogView> QtWindowSystem::createView(DialogWindow& window) {
  return std::make_unique<QtDialogView>(window);
}

void QtWindowSystem::runModal(DialogWindow& window) {
  if (QtDialogView* view = QtDialogView::of(window)) view->runModal();
}

int QtWindowSystem::messageBox(const DialogWindow* owner, const MessageBoxRequest& request) {
  // These ids fix both the order the buttons are added in and the fallback answer.
  const std::vector<int> ids = request.buttons();
  QMessageBox box(ownerWidget(owner));
  box.setWindowTitle(toQString(request.caption));
  box.setText(toQString(request.text));
  box.setDetailedText(toQString(request.details));  // empty: no "Show Details..." button
  for (const int id : ids) box.addButton(buttonFor(id));
  box.exec();
  // A box closed without a button (Escape on a box with no Cancel) answers with its last one.
  const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
  // Maps the clicked button back to the first requested id that shows as it. For example, buttons
  // {IDYES, IDNO} and a click on No give IDNO.
  const auto found = std::find_if(ids.begin(), ids.end(), [chosen](int id) { return buttonFor(id) == chosen; });
  // ids.back() needs at least one button in the request.
  return found != ids.end() ? *found : ids.back();
}

std::optional<std::string> QtWindowSystem::chooseFile(const DialogWindow* owner, const FileDialogRequest& request) {
  QFileDialog dialog(ownerWidget(owner));
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Shows the overwrite prompt only when the request carries OFN_OVERWRITEPROMPT, because the Qt
  // option has the opposite sense.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & OFN_OVERWRITEPROMPT) == 0);
  dialog.setNameFilters(nameFilters(request.filters));
  if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(toQString(request.defaultExtension));
  if (!request.fileName.empty()) dialog.selectFile(toQString(request.fileName));
  // Cancelling, or accepting with nothing selected, gives no file; otherwise the first selected
  // path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst().toStdString();
}

void QtWindowSystem::showWaitCursor(bool shown) {
  // Qt's override cursors stack, so each shown call needs a matching hidden call to pop it.
  if (!shown) {
    QGuiApplication::restoreOverrideCursor();
    return;
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The handler blocks next, with no event loop to send the change on: send it now. (The offscreen
  // platform answers as an X11 application too, without a connection.)
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) xcb_flush(connection);
}

// Gives the milliseconds since construction, read from the monotonic QElapsedTimer.
Millis QtWindowSystem::now() const { return Millis{clock_.elapsed()}; }

void QtWindowSystem::sleep(Millis duration) { std::this_thread::sleep_for(duration); }

}  // namespace ostrel::afx::qt
