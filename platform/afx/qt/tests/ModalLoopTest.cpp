// The program's DoModal runs the Qt loop until the core ends the dialog: Enter and Escape end it
// through PreTranslateMessage as the user presses them.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include "platform/afx/qt/QtDialogView.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "platform/afx/tests/SampleDialog.h"

namespace ostrel::afx::qt::tests {
namespace {

using ostrel::afx::tests::SampleDlg;

struct KeyCase {
  int key;
  INT_PTR result;
};

TEST(ModalLoop, EnterAndEscapeEndIt) {
  const QtWindowSystem system;
  for (const KeyCase c : {KeyCase{Qt::Key_Return, IDOK}, KeyCase{Qt::Key_Escape, IDCANCEL}}) {
    SampleDlg dialog;
    // Posted before the loop runs, handled by it once the dialog is shown.
    QTimer::singleShot(0, [&dialog, c] {
      QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
      QApplication::sendEvent(&QtDialogView::of(*dialogOf(dialog.m_hWnd))->dialog(), &event);
    });
    // Should the key not end it, the test fails instead of hanging.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&dialog] { dialog.EndDialog(-1); });
    giveUp.start(10'000);
    EXPECT_EQ(dialog.DoModal(), c.result) << c.key;
  }
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
