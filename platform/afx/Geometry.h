/*
 * Points and rectangles in dialog units; a rectangle is half-open, holding x up to but not
 * including right(), and y likewise up to bottom().
 */
#pragma once
// Places in a dialog, in dialog units.

namespace ostrel::afx {

struct Point {
  int x;
  int y;
};

struct Rect {
  int x;
  int y;
  int width;
  int height;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  // A rect at x 10 and width 5 holds x from 10 to 14, but not 15.
  bool contains(Point p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
  // The comparisons are strict, so rects that only touch edge to edge share no rows; the same
  // holds for columns.
  bool sharesRowsWith(const Rect& other) const { return y < other.bottom() && other.y < bottom(); }
  bool sharesColumnsWith(const Rect& other) const { return x < other.right() && other.x < right(); }
};

}  // namespace ostrel::afx
