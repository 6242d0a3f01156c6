/*
 * Measures the dialog font once in of(), then scales template units by that size. toPixels
 * converts position and size each on its own, so a width is rounded by itself and not taken from a
 * rounded right edge.
 */
#include "platform/afx/qt/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace ostrel::afx::qt {
namespace {

// units·size/divisor, rounded to the nearest pixel.
int scale(int units, int size, int divisor) {
  const int product = units * size;
  // Halves round away from zero. For example, 3 units at width 7 is 21/4, and (21+2)/4 gives 5,
  // while -3 gives (-21-2)/4, which is -5.
  return (product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor;
}

}  // namespace

DialogUnits DialogUnits::of(const QFont& font) {
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(alphabet);
  const auto letters = static_cast<int>(alphabet.size());
  return {(width + letters / 2) / letters, metrics.height()};
}

int DialogUnits::x(int units) const { return scale(units, charWidth, 4); }

int DialogUnits::y(int units) const { return scale(units, charHeight, 8); }

QRect DialogUnits::toPixels(const Rect& rect) const { return {x(rect.x), y(rect.y), x(rect.width), y(rect.height)}; }

}  // namespace ostrel::afx::qt
