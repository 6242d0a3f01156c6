// What Qt's accessibility hands assistive technology for each control — the interfaces its
// AT-SPI bridge reads: the role of the control's kind, the name the core gives the control, its
// tool tip as description, and the label that names it as a relation; the control id is the
// object name, never read out. A combo box's edit field, which takes the focus, is named and
// described as its combo box, and the combo box's value is its current text. The dialog lists its
// controls in template order, the order of the tab key, though it stacks them in reverse. A
// control wholly covered by others is not showing and cannot take the focus.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/afx/qt/AccessibleTable.h"
#include "platform/afx/qt/tests/QtFixture.h"

namespace ostrel::afx::qt::tests {
namespace {

using AccessibleControls = QtFixture;

const std::map<ControlKind, QAccessible::Role> kRoleOfKind{
    {ControlKind::Static, QAccessible::StaticText}, {ControlKind::Button, QAccessible::Button},
    {ControlKind::Edit, QAccessible::EditableText}, {ControlKind::ComboBox, QAccessible::ComboBox},
    {ControlKind::ListBox, QAccessible::List},
};

QAccessibleInterface& interfaceOf(QObject& object) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&object);
  if (!found) throw std::logic_error("no accessible interface for " + object.objectName().toStdString());
  return *found;
}

TEST_F(AccessibleControls, EachIsNamedByTheCoreAndKnownByItsIdWithoutSayingIt) {
  for (const auto& control : window->controls()) {
    QWidget& widget = *view->widget(*control);
    const QAccessibleInterface& accessible = interfaceOf(widget);
    const std::string name = control->accessibleName();
    EXPECT_EQ(widget.objectName().toStdString(), control->objectName()) << name;
    EXPECT_EQ(accessible.role(), kRoleOfKind.at(control->kind())) << name;
    EXPECT_EQ(accessible.text(QAccessible::Name).toStdString(), name) << control->id();
    EXPECT_EQ(accessible.text(QAccessible::Description), "") << name;
  }
}

// Each field is labelled by the static text that names it, and that text is its label.
TEST_F(AccessibleControls, ALabelAndItsFieldPointAtEachOther) {
  for (const int id : {kSlot, kRate, kNode, kCode}) {
    const Control& field = *window->control(id);
    ASSERT_NE(field.label(), nullptr) << id;
    EXPECT_EQ(field.label()->text(), field.accessibleName()) << id;
    QAccessibleInterface& accessible = interfaceOf(widget(id));
    // Qt's pairs say what the other is to this one: the label is the field's Label, the field is
    // Labelled by the label.
    const auto labels = accessible.relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1) << id;
    EXPECT_EQ(labels.front().first->object(), static_cast<QObject*>(view->widget(*field.label()))) << id;
    const auto labelled = labels.front().first->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1) << id;
    EXPECT_EQ(labelled.front().first->object(), static_cast<QObject*>(&widget(id))) << id;
  }
}

// Stop lies under Start, Remove under Add and Load: out of sight, out of reach of Tab and of a
// screen reader, until the control in front is hidden.
TEST_F(AccessibleControls, ACoveredControlIsNotShowingAndTakesNoFocus) {
  QApplication::setActiveWindow(&view->dialog());
  for (const int id : {kStop, kRemove}) {
    EXPECT_FALSE(widget(id).isVisible()) << id;
    EXPECT_TRUE(interfaceOf(widget(id)).state().invisible) << id;
  }
  widget(kSlot).setFocus();
  for (int step = 0; step < static_cast<int>(window->controls().size()); ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const Control* focused = nullptr;
    for (const auto& control : window->controls())
      if (view->widget(*control)->isAncestorOf(QApplication::focusWidget()) ||
          view->widget(*control) == QApplication::focusWidget())
        focused = control.get();
    ASSERT_NE(focused, nullptr) << step;
    EXPECT_TRUE(window->reachable(*focused)) << focused->id();
  }

  // Start pressed from the keyboard hides itself: the focus goes on to Stop, now uncovered.
  widget(kStart).setFocus();
  QTest::keyClick(&widget(kStart), Qt::Key_Space);
  EXPECT_EQ(dialog.events.back(), "start");
  EXPECT_TRUE(widget(kStop).isVisible());
  EXPECT_FALSE(interfaceOf(widget(kStop)).state().invisible);
  EXPECT_TRUE(widget(kStop).hasFocus());
  dialog.m_start.ShowWindow(SW_SHOW);
  EXPECT_FALSE(widget(kStop).isVisible());
}

TEST_F(AccessibleControls, TheDialogListsThemInTemplateOrderAndFindsTheOneInFrontAtAPoint) {
  QAccessibleInterface& frame = interfaceOf(view->dialog());
  EXPECT_EQ(frame.role(), QAccessible::Dialog);
  const auto& controls = window->controls();
  ASSERT_EQ(frame.childCount(), static_cast<int>(controls.size()));
  for (int index = 0; index < frame.childCount(); ++index) {
    QWidget* expected = view->widget(*controls[static_cast<std::size_t>(index)]);
    QAccessibleInterface* child = frame.child(index);
    ASSERT_NE(child, nullptr) << index;
    EXPECT_EQ(child->object(), static_cast<QObject*>(expected)) << index;
    EXPECT_EQ(frame.indexOfChild(child), index);
  }

  // Start lies over Stop until the program hides it.
  const QPoint start = widget(kStart).mapToGlobal(widget(kStart).rect().center());
  EXPECT_EQ(frame.childAt(start.x(), start.y())->object(), static_cast<QObject*>(&widget(kStart)));
  dialog.m_start.ShowWindow(SW_HIDE);
  EXPECT_EQ(frame.childAt(start.x(), start.y())->object(), static_cast<QObject*>(&widget(kStop)));
}

TEST_F(AccessibleControls, AComboBoxIsNamedByItsLabelWithItsTextAsValueAndItsEditFieldNamedAlike) {
  auto& rate = static_cast<QComboBox&>(widget(kRate));
  QAccessibleInterface& combo = interfaceOf(rate);
  EXPECT_EQ(combo.text(QAccessible::Name), "Baud Rate");
  EXPECT_EQ(combo.text(QAccessible::Description), "");
  EXPECT_EQ(combo.text(QAccessible::Value), "    10 kbps");

  ASSERT_EQ(combo.childCount(), 2);
  QAccessibleInterface* list = combo.child(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->object(), static_cast<QObject*>(rate.view()));
  EXPECT_EQ(combo.indexOfChild(list), 0);
  QAccessibleInterface* field = combo.child(1);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->object(), static_cast<QObject*>(rate.lineEdit()));
  EXPECT_EQ(combo.indexOfChild(field), 1);
  EXPECT_EQ(field->role(), QAccessible::EditableText);
  EXPECT_EQ(field->text(QAccessible::Name), "Baud Rate");
  EXPECT_EQ(field->text(QAccessible::Description), "");
  EXPECT_EQ(field->text(QAccessible::Value), "    10 kbps");

  dialog.m_rate.SetCurSel(2);
  EXPECT_EQ(combo.text(QAccessible::Name), "Baud Rate");
  EXPECT_EQ(combo.text(QAccessible::Value), "1000 kbps");
}

// A tip shows over its control and is its description; a combo box's edit field, which takes the
// focus, says the same.
TEST_F(AccessibleControls, AToolTipShowsOverItsControlAndIsItsDescription) {
  auto& rate = static_cast<QComboBox&>(widget(kRate));
  CToolTipCtrl tips;
  // The second would show as rich text, its lines run together, were it not shown as plain text.
  for (const char* tip : {"Slot 0: sim (default)\nSlot 1: socketcan:can0 (--slot)",
                          "Slot 0: replay:<b>x</b>.log (--slot)\nSlot 1: sim (default)"}) {
    ASSERT_TRUE(tips.AddTool(&dialog.m_rate, tip));
    const std::string description = tip;
    QTextDocument shown;
    shown.setHtml(rate.toolTip());
    EXPECT_EQ(shown.toPlainText().toStdString(), tip);
    EXPECT_EQ(interfaceOf(rate).text(QAccessible::Description).toStdString(), description);
    EXPECT_EQ(interfaceOf(*rate.lineEdit()).text(QAccessible::Description).toStdString(), description);
    EXPECT_EQ(interfaceOf(rate).text(QAccessible::Name), "Baud Rate");
  }
  ASSERT_TRUE(tips.AddTool(&dialog.m_rate, ""));
  EXPECT_TRUE(rate.toolTip().isEmpty());
  EXPECT_EQ(interfaceOf(rate).text(QAccessible::Description), "");

  EXPECT_FALSE(tips.AddTool(&dialog, "a dialog is no control"));
  EXPECT_FALSE(tips.AddTool(nullptr, "nothing"));
}

// A combo box of Qt's own dialogs (the file dialog's Look in, Files of type) keeps Qt's interface.
TEST_F(AccessibleControls, AComboBoxNotOfTheDialogsKeepsQtsInterface) {
  QWidget other;
  auto* label = new QLabel("Files of type:", &other);
  auto* combo = new QComboBox(&other);
  combo->addItems({"EDS File (*.eds)", "All files (*)"});
  label->setBuddy(combo);
  other.show();
  QAccessibleInterface& accessible = interfaceOf(*combo);
  EXPECT_NE(std::string(typeid(accessible).name()).find("QAccessibleComboBox"), std::string::npos);
  EXPECT_EQ(accessible.text(QAccessible::Value), "EDS File (*.eds)");
}

// Text set through the accessibility interface, as a screen reader or voice control sets it, goes
// in as typed: through the dialog's filter, and a combo box's field selects the entry it names.
TEST_F(AccessibleControls, TextSetThroughTheInterfaceGoesInAsTyped) {
  auto& code = static_cast<QLineEdit&>(widget(kCode));
  QAccessibleEditableTextInterface* editable = interfaceOf(code).editableTextInterface();
  ASSERT_NE(editable, nullptr);
  editable->replaceText(0, 2, "9x5");  // the sample's filter drops 'x'
  EXPECT_EQ(window->control(kCode)->text(), "95");
  EXPECT_EQ(code.text(), "95");
  interfaceOf(code).setText(QAccessible::Value, "3");
  EXPECT_EQ(window->control(kCode)->text(), "3");

  QLineEdit* field = static_cast<QComboBox&>(widget(kNode)).lineEdit();
  interfaceOf(*field).editableTextInterface()->replaceText(0, static_cast<int>(field->text().size()), "7");
  EXPECT_EQ(window->control(kNode)->selection(), 6);
  EXPECT_EQ(dialog.events, std::vector<std::string>{"node 6"});

  dialog.m_code.EnableWindow(FALSE);
  interfaceOf(code).setText(QAccessible::Value, "44");
  EXPECT_EQ(code.text(), "3");
}

// The table the AT-SPI check reads from a running program: the core's view, a line per fact.
TEST_F(AccessibleControls, TheTableForTheBusCheckSaysWhatTheCoreSays) {
  dialog.m_lines.AddString("b");
  dialog.m_lines.AddString("a");
  dialog.m_lines.SetCurSel(1);
  CToolTipCtrl().AddTool(&dialog.m_start, "runs\tthe\\sample\nnow");
  const std::string table = accessibleTable(*window);
  EXPECT_EQ(table.rfind("dialog\tSample\ncontrol\tstatic\t\tSlot No.\t\t\t1\t\n", 0), 0u) << table;
  const std::string rateLabel = std::to_string(
      std::find_if(window->controls().begin(), window->controls().end(),
                   [&](const auto& control) { return control.get() == window->control(kRate)->label(); }) -
      window->controls().begin());
  for (const std::string& line : {"control\tcombobox+edit\t1001\tBaud Rate\t    10 kbps\t\t1\t" + rateLabel + "\n",
                                  std::string("control\tbutton\t1003\tStart\t\truns\\tthe\\\\sample\\nnow\t1\t\n"),
                                  std::string("control\tbutton\t1004\tStop\t\t\t0\t\n")})
    EXPECT_NE(table.find(line), std::string::npos) << line << table;
  const std::string list = "control\tlistbox\t1011\t" + window->control(kLines)->accessibleName() + "\t\t\t1\t";
  EXPECT_NE(table.find(list), std::string::npos) << table;
  EXPECT_TRUE(table.ends_with("\nline\ta\t0\nline\tb\t1\nend\n")) << table;
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
