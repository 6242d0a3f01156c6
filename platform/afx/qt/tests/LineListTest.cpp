// The list box's widget under real mouse and key input: it draws the core's lines from the top
// line in sight, asks the core for the line clicked or keyed to, and keeps the selection in sight.
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <string>
#include <vector>

#include "platform/afx/qt/LineListView.h"
#include "platform/afx/qt/tests/QtFixture.h"

namespace ostrel::afx::qt::tests {
namespace {

using Events = std::vector<std::string>;

struct LineList : QtFixture {
  LineListView& list() { return dynamic_cast<LineListView&>(widget(kLines)); }
  // The middle of the line that many rows below the top line in sight.
  QPoint row(int rows) { return {10, list().fontMetrics().height() * rows + list().fontMetrics().height() / 2}; }
  void fill(int lines) {
    for (int line = 0; line < lines; ++line) dialog.m_lines.AddString(("line " + std::to_string(1000 + line)).c_str());
  }
};

TEST_F(LineList, AClickAsksForTheLineUnderItEveryTime) {
  dialog.m_lines.AddString("b");
  dialog.m_lines.AddString("a");
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, row(1));
  EXPECT_EQ(window->control(kLines)->selection(), 1);
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, row(1));  // the line selected, again
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, row(2));  // below the last line: nothing
  EXPECT_EQ(dialog.events, (Events{"line 1", "line 1"}));
}

// A line cut at the box's edge shows whole in a tip where the pointer rests; a line that fits
// needs none.
TEST_F(LineList, ALineTooLongForTheBoxShowsWholeInATip) {
  const std::string longLine = "1008: Device name: " + std::string(60, 'W') + " <b>end</b>";
  dialog.m_lines.AddString("short");
  dialog.m_lines.AddString(longLine.c_str());
  const auto tipAt = [&](int rows) {
    QHelpEvent help(QEvent::ToolTip, row(rows), list().viewport()->mapToGlobal(row(rows)));
    QApplication::sendEvent(list().viewport(), &help);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    return QToolTip::isVisible() ? shown.toPlainText().toStdString() : std::string();
  };
  // Sorted, the long line comes first. A tip once shown fades out over time: the lines without
  // one are asked first.
  EXPECT_EQ(tipAt(1), "");
  EXPECT_EQ(tipAt(3), "");  // no line there
  EXPECT_EQ(tipAt(0), longLine);
}

TEST_F(LineList, KeysMoveTheSelectionWithinTheLinesAndScrollItIntoSight) {
  fill(100);
  list().setFocus();
  const int page = list().linesInSight() - 1;
  ASSERT_GT(page, 0);
  const struct {
    Qt::Key key;
    int selected;
  } steps[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1},  {Qt::Key_PageDown, 1 + page},
               {Qt::Key_End, 99}, {Qt::Key_Down, 99}, {Qt::Key_Home, 0},
               {Qt::Key_Up, 0}};
  for (const auto& step : steps) {
    QTest::keyClick(&list(), step.key);
    EXPECT_EQ(window->control(kLines)->selection(), step.selected) << step.key;
    EXPECT_LE(list().topLine(), step.selected);
    EXPECT_GT(list().topLine() + list().linesInSight(), step.selected);
  }
  // The keys that moved nothing asked for nothing.
  EXPECT_EQ(dialog.events.size(), 5u);
}

TEST_F(LineList, LinesAddedAboveKeepTheTopLineAndTheProgramsSelectionScrollsIntoSight) {
  fill(100);
  dialog.m_lines.SetCurSel(60);
  const int top = list().topLine();
  EXPECT_GT(top, 0);
  dialog.m_lines.AddString("a line at the top");
  EXPECT_EQ(list().topLine(), top);
  // A line added and selected at once, as DictFetch does, is in sight at the end: the scroll
  // range is brought up to date at once for it.
  const int last = dialog.m_lines.AddString("zz the last line");
  dialog.m_lines.SetCurSel(last);
  EXPECT_EQ(list().verticalScrollBar()->maximum(), 102 - list().linesInSight());
  EXPECT_EQ(list().topLine() + list().linesInSight(), last + 1);
  dialog.m_lines.SendMessage(LB_RESETCONTENT);
  EXPECT_EQ(list().verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(dialog.events.empty());
}

TEST_F(LineList, AssistiveTechnologySeesTheLinesAsListItems) {
  for (const char* line : {"c", "a", "b"}) dialog.m_lines.AddString(line);
  dialog.m_lines.SetCurSel(1);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&this->list());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), 3);
  QAccessibleInterface* second = list->child(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(QAccessible::Name), "b");
  EXPECT_EQ(second->role(), QAccessible::ListItem);
  EXPECT_TRUE(second->state().selected);
  EXPECT_FALSE(list->child(0)->state().selected);
  EXPECT_EQ(list->indexOfChild(second), 1);

  // A line added above moves the others down: the row's interface now stands for the new line.
  dialog.m_lines.AddString("aa");
  EXPECT_EQ(list->childCount(), 4);
  EXPECT_EQ(list->child(1)->text(QAccessible::Name), "aa");
  EXPECT_TRUE(list->child(2)->state().selected);
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
