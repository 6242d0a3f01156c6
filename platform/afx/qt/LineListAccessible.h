#pragma once
// What assistive technology sees of a list box's widget (LineListView): a list named after its
// control, whose children are its lines, each a list item with its text, its place on screen and
// whether it is selected. Line interfaces are made when asked for and dropped whenever the lines
// change, as their rows may have moved.

class QWidget;

namespace ostrel::afx::qt {

class LineListView;

// Makes LineListView's interface known to Qt's accessibility; once per process is enough.
void installLineListAccessibility();
// The lines changed: interfaces handed out for them no longer stand for the same lines.
void forgetLineInterfaces(const LineListView& list);
// The selection moved: assistive technology is told which line now has the focus.
void announceSelection(LineListView& list, int line);

}  // namespace ostrel::afx::qt
