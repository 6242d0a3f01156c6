// ostrel-render: the programs' pictures, drawn offscreen by the Qt realisation.
//   ostrel-render screens <dir>      every dialog in a few scripted states, as <program>-<state>.png,
//                                    on the simulated network in virtual time
//   ostrel-render screens-200 <dir>  the same at 200 % scaling for the states a scene names, as
//                                    <program>-200.png
//   ostrel-render icons <dir>        the program icons as <dir>/<size>x<size>/apps/ostrel-<program>.png
// Each draws at its own scale whatever QT_SCALE_FACTOR says, so that the pictures come out the same.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/ConsoleState.h"
#include "ostrel/PlovanSDK.h"
#include "platform/afx/DialogInput.h"
#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/qt/IconPainter.h"
#include "platform/afx/qt/QtDialogView.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "platform/ostrel/Testing.h"
#include "tools/screenshots/Scenes.h"

namespace ostrel::screenshots {
namespace {

using namespace console;

bool save(const QImage& image, const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path)) {
    std::fprintf(stderr, "ostrel-render: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// At double scale only the scenes' named states are saved, each as <program>-200.png; every scene
// still runs, so that each dialog is in the same state (focus included) at either scale.
bool renderScreens(const QString& directory, bool doubleScale) {
  library::testing::useVirtualTime(true);
  afx::qt::QtWindowSystem windowSystem;
  bool ok = true;
  for (const Scene& scene : scenes()) {
    console::console() = {};
    std::unique_ptr<CConsoleDlg> dialog = scene.make();
    if (!afx::openDialogWindow(*dialog)) return false;
    afx::DialogWindow& window = *afx::dialogOf(dialog->m_hWnd);
    afx::qt::QtDialogView& view = *afx::qt::QtDialogView::of(window);
    view.dialog().show();
    afx::DialogInput input(window);
    for (const Shot& shot : scene.shots) {
      shot.steps(input, *dialog);
      view.flushPending();
      QApplication::processEvents();
      if (doubleScale && shot.state != scene.doubleScale) continue;
      const QString name = QString::fromStdString(dialog->settings().name).toLower() + "-" +
                           QString::fromStdString(doubleScale ? "200" : shot.state) + ".png";
      ok = save(view.dialog().grab().toImage(), directory + "/" + name) && ok;
    }
    afx::closeDialogWindow(*dialog, afx::Teardown::Destroy);
    uart_Close(console::console().port);
  }
  library::testing::useVirtualTime(false);
  return ok;
}

bool renderIcons(const QString& directory) {
  bool ok = true;
  for (const Scene& scene : scenes()) {
    const std::unique_ptr<CConsoleDlg> dialog = scene.make();
    const ConsoleSettings& settings = dialog->settings();
    for (const int size : afx::qt::kIconSizes) {
      const QString path = QString("%1/%2x%2/apps/ostrel-%3.png")
                               .arg(directory)
                               .arg(size)
                               .arg(QString::fromStdString(settings.name).toLower());
      ok = save(afx::qt::paintIcon(settings.icon, size), path) && ok;
    }
  }
  return ok;
}

}  // namespace
}  // namespace ostrel::screenshots

int main(int argc, char** argv) {
  // Qt's own options (-platform ...) may come first; the mode is the first other argument.
  const std::string mode = argc >= 3 ? argv[argc - 2] : "";
  if (mode != "screens" && mode != "screens-200" && mode != "icons") {
    std::fputs("usage: ostrel-render [Qt options] screens|screens-200|icons <directory>\n", stderr);
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", mode == "screens-200" ? "2" : "1", 1);
  QApplication application(argc, argv);
  const QString directory = QString::fromLocal8Bit(argv[argc - 1]);
  const bool ok = mode == "icons" ? ostrel::screenshots::renderIcons(directory)
                                  : ostrel::screenshots::renderScreens(directory, mode == "screens-200");
  return ok ? 0 : 1;
}
