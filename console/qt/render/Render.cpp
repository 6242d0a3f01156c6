// ostrel-render: the programs' pictures, drawn offscreen by the Qt realisation.
//   ostrel-render screens <dir>   every dialog in a few scripted states, as <program>-<state>.png,
//                                 on the simulated network in virtual time
//   ostrel-render icons <dir>     the program icons as <dir>/<size>x<size>/apps/ostrel-<program>.png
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
#include "console/PlovanSDK.h"
#include "console/qt/render/Scenes.h"
#include "platform/afx/DialogInput.h"
#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/qt/IconPainter.h"
#include "platform/afx/qt/QtDialogView.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "platform/ostrel/Testing.h"

namespace ostrel::console::render {
namespace {

// Creates the folder of the path first. If either that step or the save fails, the failure is
// reported on standard error and false is returned.
bool save(const QImage& image, const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path)) {
    std::fprintf(stderr, "ostrel-render: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

bool renderScreens(const QString& directory) {
  // The library runs in virtual time while the scenes are rendered.
  library::testing::useVirtualTime(true);
  afx::qt::QtWindowSystem windowSystem;
  bool ok = true;
  for (const Scene& scene : scenes()) {
    // Each scene starts from a fresh default console state, so one scene's port, node table or
    // error does not carry over into the next.
    console() = {};
    std::unique_ptr<CConsoleDlg> dialog = scene.make();
    // A dialog that fails to open ends the whole run with false, and the later scenes are not
    // rendered.
    if (!afx::openDialogWindow(*dialog)) return false;
    afx::DialogWindow& window = *afx::dialogOf(dialog->m_hWnd);
    afx::qt::QtDialogView& view = *afx::qt::QtDialogView::of(window);
    view.dialog().show();
    afx::DialogInput input(window);
    for (const Shot& shot : scene.shots) {
      shot.steps(input);
      // Pending events are processed so that the steps' effects are painted before the grab.
      QApplication::processEvents();
      // For example, the settings name Eavesdrop and the shot state "added" give
      // eavesdrop-added.png.
      const QString name = QString::fromStdString(dialog->settings().name).toLower() + "-" +
                           QString::fromStdString(shot.state) + ".png";
      // save comes before && ok, so every shot is still attempted after a failure.
      ok = save(view.dialog().grab().toImage(), directory + "/" + name) && ok;
    }
    afx::closeDialogWindow(*dialog, afx::Teardown::Destroy);
    // Closes the port that the steps may have opened, before the next scene resets the state.
    uart_Close(console().port);
  }
  library::testing::useVirtualTime(false);
  return ok;
}

bool renderIcons(const QString& directory) {
  bool ok = true;
  for (const Scene& scene : scenes()) {
    const std::unique_ptr<CConsoleDlg> dialog = scene.make();
    const ConsoleSettings& settings = dialog->settings();
    // One PNG is written per icon size. For example, size 48 and the name Metronome give
    // <dir>/48x48/apps/ostrel-metronome.png.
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
}  // namespace ostrel::console::render

int main(int argc, char** argv) {
  // When no platform is set, rendering uses offscreen so that no display is needed; a
  // QT_QPA_PLATFORM that is already set is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  // QApplication has already removed Qt's own options, so exactly the program name, the mode and
  // the directory must remain.
  if (arguments.size() != 3 || (arguments[1] != "screens" && arguments[1] != "icons")) {
    std::fputs("usage: ostrel-render screens|icons <directory>\n", stderr);
    return 2;
  }
  const bool ok = arguments[1] == "screens" ? ostrel::console::render::renderScreens(arguments[2])
                                            : ostrel::console::render::renderIcons(arguments[2]);
  // Exits with 0 when every image was written and 1 when any failed; a usage error gives 2 above.
  return ok ? 0 : 1;
}
