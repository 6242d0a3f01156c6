/*
 * Gives each LineListView a list interface from listFactory, whose children are LineInterface
 * objects made on first request for a row. Their registered ids are kept in handedOut() by list
 * and row, so asking for a row again returns the same interface. forgetLineInterfaces deletes
 * every id of one list; the list interface's destructor calls it, as does the view when its lines
 * change. announceSelection sends a Focus event naming the selected row as the child.
 */
#include "platform/afx/qt/LineListAccessible.h"

#include "platform/afx/qt/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <map>

#include "platform/afx/qt/ControlWidgets.h"
#include "platform/afx/qt/LineListView.h"

namespace ostrel::afx::qt {
namespace {

class LineInterface;

// The lines' interfaces of every list, by list and row, until the list's lines change.
std::map<const LineListView*, std::map<int, QAccessible::Id>>& handedOut() {
  static std::map<const LineListView*, std::map<int, QAccessible::Id>> interfaces;
  return interfaces;
}

class ListInterface final : public QAccessibleWidget {
 public:
  explicit ListInterface(LineListView* list) : QAccessibleWidget(list, QAccessible::List), list_(list) {}
  // Also when the widget is on its way out: only its address is used.
  ~ListInterface() override { forgetLineInterfaces(*list_); }

  int childCount() const override { return list().control().itemCount(); }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

  LineListView& list() const { return *list_; }

 private:
  LineListView* list_;
};

class LineInterface final : public QAccessibleInterface {
 public:
  LineInterface(LineListView& list, int row) : list_(list), row_(row) {}

  // Only the upper bound is checked, because child() never makes a negative row. A row past a list
  // that has shrunk reports invalid until its interfaces are forgotten.
  bool isValid() const override { return row_ < list_.control().itemCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent()->window(); }
  // Looked up on every call rather than stored, so it answers with the interface Qt holds for the
  // widget at that moment.
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&list_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name && isValid() ? toQString(list_.control().item(row_)) : QString();
  }
  QRect rect() const override {
    const QRect row = list_.lineRect(row_);
    // lineRect is in viewport coordinates, and accessibility wants screen coordinates, hence
    // mapToGlobal on the top-left corner.
    return row.isNull() ? QRect() : QRect(list_.viewport()->mapToGlobal(row.topLeft()), row.size());
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.selectable = true;
    state.selected = row_ == list_.control().selection();
    state.focusable = true;
    // Focus follows the selection: only the selected line of a list that has the focus reports
    // focused.
    state.focused = state.selected && list_.hasFocus();
    state.invisible = list_.lineRect(row_).isNull();
    return state;
  }

  int row() const { return row_; }

 private:
  LineListView& list_;
  int row_;
};

QAccessibleInterface* ListInterface::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  // operator[] creates the list's empty row map on its first request.
  std::map<int, QAccessible::Id>& rows = handedOut()[&list()];
  const auto found = rows.find(index);
  if (found != rows.end()) return QAccessible::accessibleInterface(found->second);
  auto* line = new LineInterface(list(), index);
  // The registry holds the interface from here on; the stored id lets the next request and
  // forgetLineInterfaces reach it.
  rows.emplace(index, QAccessible::registerAccessibleInterface(line));
  return line;
}

int ListInterface::indexOfChild(const QAccessibleInterface* child) const {
  const auto* line = dynamic_cast<const LineInterface*>(child);
  // Only a line whose parent is this interface counts, so a row of another list answers -1.
  return line && line->parent() == this ? line->row() : -1;
}

QAccessibleInterface* listFactory(const QString&, QObject* object) {
  auto* list = dynamic_cast<LineListView*>(object);
  return list ? new ListInterface(list) : nullptr;
}

}  // namespace

void installLineListAccessibility() { installAccessibleFactoryOnce<listFactory>(); }

void forgetLineInterfaces(const LineListView& list) {
  const auto found = handedOut().find(&list);
  if (found == handedOut().end()) return;
  for (const auto& [row, id] : found->second) QAccessible::deleteAccessibleInterface(id);
  handedOut().erase(found);
}

void announceSelection(LineListView& list, int line) {
  if (!QAccessible::isActive() || line < 0) return;
  QAccessibleEvent focus(&list, QAccessible::Focus);
  focus.setChild(line);
  QAccessible::updateAccessibility(&focus);
}

}  // namespace ostrel::afx::qt
