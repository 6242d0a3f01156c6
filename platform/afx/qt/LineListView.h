#pragma once
// A list box's widget. It draws only the lines in sight, read from the core's list, one row of
// the font's height each, so it shows millions of lines and keeps nothing per line: one more line
// costs the core's insert, a repaint of what is in sight if the line is, and a new scroll range a
// moment later for all the lines that came meanwhile.
//
// A click on a line and the arrow, page, Home and End keys ask for a line through the pick
// handler; the core decides, and the widget then shows the core's selection, scrolled into sight.
// A line too long for the box shows whole in a tip while the pointer rests on it.
// Assistive technology sees the lines as list items (LineListAccessible.h).

#include <QAbstractScrollArea>
#include <QTimer>
#include <functional>

#include "platform/afx/Window.h"

namespace ostrel::afx::qt {

class LineListView final : public QAbstractScrollArea {
 public:
  LineListView(const Control& control, QWidget* parent);

  void setPickHandler(std::function<void(int)> handler) { pick_ = std::move(handler); }

  // The core added a line at index. The top line's index stays, so a line added above the lines
  // in sight moves them down by one, as a list box does.
  void lineAdded(int index);
  // The core changed every line (filled or emptied the list).
  void linesChanged();
  // The core selected another line, or none.
  void selectionChanged();

  // Brings the scroll range up to date now, as before a picture is taken.
  void flushScrollRange() {
    if (rangeTimer_.isActive()) updateScrollRange();
  }

  const Control& control() const { return control_; }
  // Where the line is drawn in the viewport; a null rect when it is out of sight.
  QRect lineRect(int line) const;

  // The first line in sight, and how many whole lines fit.
  int topLine() const;
  int linesInSight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  int lineHeight() const;
  int lineAt(QPoint point) const;
  void updateScrollRange();
  void scrollIntoSight(int line);

  const Control& control_;
  std::function<void(int)> pick_;
  QTimer rangeTimer_;
};

}  // namespace ostrel::afx::qt
