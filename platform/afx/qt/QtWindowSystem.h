#pragma once
// The Qt Widgets realisation of the window system, for the programs. It installs itself for its
// lifetime and needs a QApplication that outlives it. Each dialog window is a QtDialogView; a
// message box is a QMessageBox and the file dialog a QFileDialog, each in a nested loop in which
// the owner's timers keep firing. The clock is a monotonic one started with this object. The wait
// cursor is Qt's override cursor.

#include <QElapsedTimer>

#include "platform/afx/WindowSystem.h"

namespace ostrel::afx::qt {

class QtWindowSystem final : public WindowSystem {
 public:
  QtWindowSystem();
  ~QtWindowSystem() override;
  QtWindowSystem(const QtWindowSystem&) = delete;
  QtWindowSystem& operator=(const QtWindowSystem&) = delete;

  std::unique_ptr<DialogView> createView(DialogWindow& window) override;
  void runModal(DialogWindow& window) override;
  int messageBox(const DialogWindow* owner, const MessageBoxRequest& request) override;
  std::optional<std::string> chooseFile(const DialogWindow* owner, const FileDialogRequest& request) override;
  void showWaitCursor(bool shown) override;
  Millis now() const override;
  void sleep(Millis duration) override;

 private:
  WindowSystem* previous_;
  QElapsedTimer clock_;
};

}  // namespace ostrel::afx::qt
