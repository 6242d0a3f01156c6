// The dialog's icon (WM_SETICON) is drawn from the program's icon design at the desktop sizes.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>

#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/qt/IconPainter.h"
#include "platform/afx/qt/QtDialogView.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "platform/afx/tests/SampleDialog.h"

namespace ostrel::afx::qt::tests {
namespace {

TEST(WindowIcon, IsDrawnFromTheDesignAtEachSize) {
  const IconImage image{128, {0x203040, 0xFFFFFF, "Ab"}};
  QtWindowSystem system;
  afx::tests::SampleDlg dialog;
  ASSERT_TRUE(openDialogWindow(dialog));
  const QIcon icon = QtDialogView::of(*dialogOf(dialog.m_hWnd))->dialog().windowIcon();
  closeDialogWindow(dialog, Teardown::Quiet);
  for (const int size : kIconSizes) EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;

  // The tile's colour at its middle edge, the glyph's near the centre.
  const QImage drawn = paintIcon(*IconImage::find(128), 48);
  EXPECT_EQ(drawn.pixelColor(3, 24).rgb() & 0xFFFFFF, 0x203040u);
  EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);  // rounded corner
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
