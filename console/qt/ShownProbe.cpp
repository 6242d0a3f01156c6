/*
 * Watches events application-wide for the first top-level dialog to be shown. It writes that
 * dialog's caption and the count of its visible, named direct children to standard output, then
 * closes the dialog and stops watching.
 */
#include "console/qt/ShownProbe.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace ostrel::console::qt {
namespace {

// Children are shown before their window's Show event is sent, so they count as visible here.
qsizetype namedVisibleControls(const QDialog& dialog) {
  qsizetype count = 0;
  // Only direct children are counted, and those without an object name are left out.
  for (const QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && !child->objectName().isEmpty()) ++count;
  return count;
}

}  // namespace

bool ShownProbe::eventFilter(QObject* watched, QEvent* event) {
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
    const QByteArray report = QStringLiteral("shown\ncaption: %1\ncontrols: %2\n")
                                  .arg(dialog->windowTitle())
                                  .arg(namedVisibleControls(*dialog))
                                  .toUtf8();
    std::fwrite(report.constData(), 1, static_cast<std::size_t>(report.size()), stdout);
    std::fflush(stdout);
    // Closing is queued on the event loop, so it runs only after the Show event has been
    // delivered.
    QTimer::singleShot(0, dialog, &QDialog::close);
    // Once the filter is removed, every later Show passes unreported.
    QApplication::instance()->removeEventFilter(this);
  }
  // Returning false lets every event through to its target.
  return false;
}

}  // namespace ostrel::console::qt
