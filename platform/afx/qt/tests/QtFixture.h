/*
 * Opens the sample dialog on the Qt window system before each test, finds its DialogWindow and the
 * QtDialogView attached to it, and shows the dialog; tear-down closes it quietly. Tests reach a
 * control's Qt widget by id through widget().
 */
#pragma once
// The sample dialog opened on the Qt realisation, shown, with its window and its view.

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

#include "platform/afx/qt/QtDialogView.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "platform/afx/tests/SampleDialog.h"

namespace ostrel::afx::qt::tests {

using namespace ostrel::afx::tests;

struct QtFixture : ::testing::Test {
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so no test runs against a dialog that failed
    // to open.
    ASSERT_TRUE(openDialogWindow(dialog));
    window = dialogOf(dialog.m_hWnd);
    ASSERT_NE(window, nullptr);
    view = QtDialogView::of(*window);
    ASSERT_NE(view, nullptr);
    view->dialog().show();
  }
  void TearDown() override { closeDialogWindow(dialog, Teardown::Quiet); }

  QWidget& widget(int id) const {
    QWidget* found = view->widget(id);
    // Throwing names the missing id instead of handing back a null widget.
    if (!found) throw std::out_of_range("no widget for control " + std::to_string(id));
    return *found;
  }

  // Declared first, so it is built before the dialog and destroyed after it.
  QtWindowSystem system;
  SampleDlg dialog;
  DialogWindow* window = nullptr;
  QtDialogView* view = nullptr;
};

}  // namespace ostrel::afx::qt::tests
