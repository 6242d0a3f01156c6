// The wait cursor on Qt: the override cursor while a scope is open, none under a message box.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "platform/afx/WaitCursor.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/QtWindowSystem.h"

namespace ostrel::afx::qt::tests {
namespace {

// Empty when no override cursor is set, so a test can tell "no override" apart from any shape.
std::optional<Qt::CursorShape> overrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

TEST(WaitCursor, IsTheOverrideCursorExceptUnderAMessageBox) {
  const QtWindowSystem system;
  // The outer optional says whether an open box was seen at all; the inner one holds the override
  // shape while it was open, empty meaning none.
  std::optional<std::optional<Qt::CursorShape>> underBox;
  // Queued now but run from the message box's own loop once the box is shown, since MessageBox
  // does not return until answered.
  QTimer::singleShot(0, [&underBox] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
        underBox = overrideShape();
        box->button(QMessageBox::Ok)->click();
      }
  });
  {
    const CWaitCursor wait;
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    // Returns only after the queued lambda has read the cursor and clicked Ok.
    CWnd().MessageBox("Busy?");
    ASSERT_TRUE(underBox.has_value());
    EXPECT_EQ(*underBox, std::nullopt);
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
  }
  // Leaving the scope destroys the CWaitCursor, which removes the override.
  EXPECT_EQ(overrideShape(), std::nullopt);
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
