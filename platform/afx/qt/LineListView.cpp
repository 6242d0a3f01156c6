/*
 * Draws a LineListView by reading each visible line from the control when painting. The vertical
 * scroll bar's value is the top line, its page step the whole lines that fit, and its range ends
 * where the last line sits at the bottom. Clicks and navigation keys only ask pick_ for a line.
 * The widget never moves the selection itself; it shows one once selectionChanged reports it.
 */
#include "platform/afx/qt/LineListView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

#include "platform/afx/qt/ControlWidgets.h"
#include "platform/afx/qt/LineListAccessible.h"

namespace ostrel::afx::qt {
namespace {

constexpr int kTextMargin = 2;  // pixels between the frame and a line's text
// In milliseconds. All lineAdded calls within this time of the first share one updateScrollRange.
constexpr int kRangeDelay_ms = 40;

}  // namespace

LineListView::LineListView(const Control& control, QWidget* parent) : QAbstractScrollArea(parent), control_(control) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  installLineListAccessibility();
  rangeTimer_.setSingleShot(true);
  rangeTimer_.setInterval(kRangeDelay_ms);
  QObject::connect(&rangeTimer_, &QTimer::timeout, this, [this] { updateScrollRange(); });
  updateScrollRange();
}

// At least 1, so the divisions in linesInSight and lineAt never divide by zero.
int LineListView::lineHeight() const { return std::max(1, fontMetrics().height()); }

int LineListView::topLine() const { return verticalScrollBar()->value(); }

// Only whole lines count: a 100 px viewport with 16 px lines gives 6. The result is at least 1,
// even when the viewport is shorter than a line.
int LineListView::linesInSight() const { return std::max(1, viewport()->height() / lineHeight()); }

void LineListView::updateScrollRange() {
  rangeTimer_.stop();
  QScrollBar& bar = *verticalScrollBar();
  bar.setPageStep(linesInSight());
  // For example, 100 lines with 6 in sight scroll from 0 to 94, which leaves the last line at the
  // bottom; fewer lines than fit give a range of 0 to 0.
  bar.setRange(0, std::max(0, control_.itemCount() - linesInSight()));
}

// The scroll bar takes its new range a moment after lines arrive, once for all that came
// meanwhile: drawing it again costs far more than an insert. Scrolling to a line takes it at once.
void LineListView::lineAdded(int index) {
  forgetLineInterfaces(*this);
  if (!rangeTimer_.isActive()) rangeTimer_.start();
  // Repaints when the new line lands at or above the last drawn row. That row is one past
  // linesInSight, and a line added above the top shifts every row in sight.
  if (index < topLine() + linesInSight() + 1) viewport()->update();
}

void LineListView::linesChanged() {
  forgetLineInterfaces(*this);
  updateScrollRange();
  selectionChanged();
  viewport()->update();
}

void LineListView::selectionChanged() {
  if (control_.selection() >= 0) scrollIntoSight(control_.selection());
  viewport()->update();
  announceSelection(*this, control_.selection());
}

QRect LineListView::lineRect(int line) const {
  // Out of sight gives a null rect. The bound lets through topLine()+linesInSight(), the partly
  // visible row under the last whole one.
  if (line < topLine() || line > topLine() + linesInSight() || line >= control_.itemCount()) return {};
  return {0, (line - topLine()) * lineHeight(), viewport()->width(), lineHeight()};
}

void LineListView::scrollIntoSight(int line) {
  // Without this, setValue would be clamped to a stale range, and a line just added at the end
  // could stay out of sight.
  updateScrollRange();
  QScrollBar& bar = *verticalScrollBar();
  if (line < bar.value())
    bar.setValue(line);
  else if (line >= bar.value() + linesInSight())
    bar.setValue(line - linesInSight() + 1);
}

void LineListView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  // Paints one row past the whole ones, so a partly visible last line shows, but never goes past
  // the item count.
  const int last = std::min(control_.itemCount(), topLine() + linesInSight() + 1);
  for (int line = topLine(); line < last; ++line) {
    const QRect row = lineRect(line);
    const bool selected = line == control_.selection();
    if (selected) painter.fillRect(row, palette().brush(group, QPalette::Highlight));
    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(row.adjusted(kTextMargin, 0, -kTextMargin, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, toQString(control_.item(line)));
    if (selected && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = row;
      focus.backgroundColor = palette().color(group, QPalette::Highlight);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
}

void LineListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
}

int LineListView::lineAt(QPoint point) const {
  const int line = topLine() + point.y() / lineHeight();
  return point.y() >= 0 && line < control_.itemCount() ? line : -1;
}

// Every click on a line asks for it, the line already selected included, as picks do.
void LineListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int line = lineAt(event->position().toPoint());
  if (line >= 0 && pick_) pick_(line);
}

bool LineListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int line = lineAt(help->pos());
  const QString text = line >= 0 ? toQString(control_.item(line)) : QString();
  // A tip appears only for a line wider than its text area. A point on no line gives empty text of
  // width 0, which hides any tip.
  if (fontMetrics().horizontalAdvance(text) > viewport()->width() - 2 * kTextMargin)
    // Plain text always: a line may look like markup.
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpacePre), viewport(),
                       lineRect(line));
  else
    QToolTip::hideText();
  return true;
}

void LineListView::keyPressEvent(QKeyEvent* event) {
  const int count = control_.itemCount();
  const int current = control_.selection();
  // A page moves one line less than fits, so one line of the old page stays in sight.
  const int page = std::max(1, linesInSight() - 1);
  int wanted = current;
  switch (event->key()) {
    case Qt::Key_Up: wanted = current - 1; break;
    case Qt::Key_Down: wanted = current + 1; break;
    case Qt::Key_PageUp: wanted = current - page; break;
    case Qt::Key_PageDown: wanted = current + page; break;
    case Qt::Key_Home: wanted = 0; break;
    case Qt::Key_End: wanted = count - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  // On an empty list these keys do nothing. With no selection (-1), Down asks for 0 and Up is
  // clamped to 0.
  if (count == 0) return;
  wanted = std::clamp(wanted, 0, count - 1);
  if (wanted != current && pick_) pick_(wanted);
}

}  // namespace ostrel::afx::qt
