#pragma once
// Dialog units to pixels, from the dialog font's average character size: a horizontal unit is a
// quarter of the average character width, a vertical unit an eighth of the character height.

#include <QFont>
#include <QRect>

#include "platform/afx/Geometry.h"

namespace ostrel::afx::qt {

struct DialogUnits {
  int charWidth;   // average width of the alphabet's letters, in pixels
  int charHeight;  // the font's height, in pixels

  static DialogUnits of(const QFont& font);
  int x(int units) const;
  int y(int units) const;
  QRect toPixels(const Rect& rect) const;
};

}  // namespace ostrel::afx::qt
