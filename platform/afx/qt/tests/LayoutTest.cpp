// Controls stand where their dialog units put them in the dialog font's pixels, and template
// order is z-order: the widget at a point is the first visible control there.
#include <QFontMetrics>
#include <QPushButton>
#include <QRect>

#include "platform/afx/qt/DialogUnits.h"
#include "platform/afx/qt/tests/QtFixture.h"

namespace ostrel::afx::qt::tests {
namespace {

struct UnitsCase {
  DialogUnits units;
  Rect rect;
  QRect pixels;
};

TEST(DialogUnitsTest, ScaleByAQuarterCharacterAcrossAndAnEighthDownRounded) {
  const UnitsCase cases[] = {
      {{8, 16}, {7, 63, 40, 12}, {14, 126, 80, 24}},
      {{7, 15}, {7, 63, 40, 12}, {12, 118, 70, 23}},  // 12.25, 118.125, 70, 22.5
      {{6, 13}, {0, 3, 1, 5}, {0, 5, 2, 8}},          // 0, 4.875, 1.5, 8.125
  };
  for (const UnitsCase& c : cases) EXPECT_EQ(c.units.toPixels(c.rect), c.pixels) << c.units.charWidth;
}

using Layout = QtFixture;

TEST_F(Layout, UnitsComeFromTheDialogFontAndPlaceEveryControl) {
  // Units from the template's 10-point font; the texts in a font a fifth smaller.
  QFont templateFont = view->dialog().font();
  EXPECT_DOUBLE_EQ(templateFont.pointSizeF(), 8.0);
  templateFont.setPointSize(10);
  const QFontMetrics metrics(templateFont);
  EXPECT_EQ(view->units().charHeight, metrics.height());
  const int alphabet = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(view->units().charWidth, (alphabet + 26) / 52);

  const DialogUnits& units = view->units();
  EXPECT_EQ(widget(kCode).geometry(), units.toPixels({7, 63, 40, 12}));
  EXPECT_EQ(widget(kLines).geometry(), units.toPixels({7, 80, 181, 60}));
  // A combo box's template height holds its list; the widget is its field.
  EXPECT_EQ(widget(kRate).geometry(), units.toPixels({47, 21, 63, kComboFieldHeight}));
  EXPECT_EQ(view->dialog().size(), units.toPixels({0, 0, 200, 150}).size());
}

TEST_F(Layout, TheFirstOfStackedButtonsIsInFrontUntilHidden) {
  const QPoint start = widget(kStart).geometry().center();
  EXPECT_EQ(view->dialog().childAt(start), &widget(kStart));
  dialog.m_start.ShowWindow(SW_HIDE);
  EXPECT_EQ(view->dialog().childAt(start), &widget(kStop));
  dialog.m_start.ShowWindow(SW_SHOW);
  EXPECT_EQ(view->dialog().childAt(start), &widget(kStart));

  // Add and Load cover Remove's two halves; hiding Load uncovers its right half.
  const QPoint right = widget(kLoad).geometry().center();
  EXPECT_EQ(view->dialog().childAt(right), &widget(kLoad));
  dialog.m_load.ShowWindow(SW_HIDE);
  EXPECT_EQ(view->dialog().childAt(right), &widget(kRemove));
  EXPECT_EQ(view->dialog().childAt(widget(kAdd).geometry().center()), &widget(kAdd));

  // A label lets clicks through to what lies behind it: here, the dialog itself.
  EXPECT_EQ(view->dialog().childAt(widget(IDC_STATIC).geometry().center()), nullptr);
}

TEST_F(Layout, WidgetsAreNamedAfterTheirControlsAndTabInTemplateOrder) {
  EXPECT_EQ(widget(kCode).objectName().toStdString(), std::to_string(kCode));
  EXPECT_EQ(widget(kCode).accessibleName().toStdString(), window->control(kCode)->accessibleName());
  EXPECT_EQ(widget(kRate).accessibleName(), "Baud Rate");
  EXPECT_EQ(widget(kStart).nextInFocusChain(), &widget(kStop));
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
