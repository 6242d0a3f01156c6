#pragma once
// OSTREL_QUIT_WHEN_SHOWN=1: the first dialog window to be shown is reported on standard output
// and closed again at once, in one write:
//   shown
//   caption: <its window title>
//   controls: <how many of its controls with a name (labels have none) are visible>
// The start-up benchmark waits for "shown"; the opening check under a display also reads the rest.

#include <QObject>

namespace ostrel::console::qt {

class ShownProbe final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ostrel::console::qt
