// The dialog's icon (WM_SETICON) is drawn from the program's icon design at the desktop sizes.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/qt/IconPainter.h"
#include "platform/afx/qt/QtDialogView.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "platform/afx/tests/SampleDialog.h"

namespace ostrel::afx::qt::tests {
namespace {

// Every size in kIconSizes must be present in the sample dialog's window icon.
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
  // At 48 pixels, (3, 24) is mid-left inside the tile and clear of the glyph. The mask drops
  // alpha, so only the background colour is compared.
  EXPECT_EQ(drawn.pixelColor(3, 24).rgb() & 0xFFFFFF, 0x203040u);
  EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);  // rounded corner
}

// At device pixel ratio 2, each pixmap must equal paintIcon at double the size, not an upscaled
// smaller image.
TEST(WindowIcon, IsDrawnAtTheScreensOwnPixelsWhenScaled) {
  const IconDesign design{0x203040, 0xFFFFFF, "Ab"};
  const IconImage image{128, design};
  const QIcon icon = iconFor(LoadIconW(nullptr, MAKEINTRESOURCEW(128)));
  for (const int size : kIconSizes) {
    const QPixmap pixmap = icon.pixmap(QSize(size, size), 2.0);
    EXPECT_EQ(pixmap.width(), 2 * size) << size;
    EXPECT_EQ(pixmap.height(), 2 * size) << size;
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0) << size;
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), paintIcon(design, 2 * size))
        << size;
  }
}

TEST(WindowIcon, TheBusIsDrawnInWholePixelsAtEverySize) {
  const IconDesign design{0x203040, 0xFFFFFF, "Ab"};
  for (const int size : {16, 24, 32, 48, 64, 96}) {
    const QImage drawn = paintIcon(design, size);
    // The sizes are multiples of a 16-pixel grid. At 24, unit is 1.5, so rows 15 to 20 and columns
    // 3 to 20 are checked.
    const double unit = size / 16.0;
    int blended = 0;
    for (int y = static_cast<int>(10 * unit); y < static_cast<int>(14 * unit); ++y)
      for (int x = static_cast<int>(2 * unit); x < static_cast<int>(14 * unit); ++x) {
        const QRgb rgb = drawn.pixel(x, y) & 0xFFFFFF;
        // A pixel matching neither colour is a blend.
        if (rgb != design.background && rgb != design.foreground) ++blended;
      }
    EXPECT_EQ(blended, 0) << size;
  }
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
