// Keys typed into the dialog's widgets go through the core: its PreTranslateMessage sees every
// character and may swallow it, the edit's limit holds for typing and pasting, and the widget
// shows what the core made of it.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/DialogInput.h"
#include "platform/afx/qt/tests/QtFixture.h"

namespace ostrel::afx::qt::tests {
namespace {

using Typed = std::vector<std::pair<int, char32_t>>;

// A key press as the platform delivers it to the focused widget (the application's filters first).
bool press(QWidget& target, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  return QApplication::sendEvent(&target, &event);
}

void typeText(QWidget& target, const QString& text) {
  for (const QChar character : text) press(target, character.toUpper().unicode(), QString(character));
}

using KeyInput = QtFixture;

TEST_F(KeyInput, CharactersPassTheFilterAndTheLimit) {
  auto& code = static_cast<QLineEdit&>(widget(kCode));
  ASSERT_EQ(code.text(), "12");
  typeText(code, "5x79");  // x is swallowed; 9 is over the limit of 4
  EXPECT_EQ(window->control(kCode)->text(), "1257");
  EXPECT_EQ(code.text(), "1257");
  EXPECT_EQ(dialog.typed, (Typed{{kCode, U'5'}, {kCode, U'x'}, {kCode, U'7'}, {kCode, U'9'}}));

  press(code, Qt::Key_Backspace, "\b");
  EXPECT_EQ(code.text(), "125");
}

TEST_F(KeyInput, TheWidgetsCaretIsWhereTheCharacterGoes) {
  auto& code = static_cast<QLineEdit&>(widget(kCode));
  code.setCursorPosition(0);
  typeText(code, "9");
  EXPECT_EQ(window->control(kCode)->text(), "912");
  code.setSelection(1, 2);
  typeText(code, "a");
  EXPECT_EQ(code.text(), "9a");
}

TEST_F(KeyInput, AComboBoxsEditFieldCountsAsTheComboBox) {
  QLineEdit* field = static_cast<QComboBox&>(widget(kSlot)).lineEdit();
  ASSERT_NE(field, nullptr);
  typeText(*field, "x4");
  EXPECT_EQ(dialog.typed, (Typed{{kSlot, U'x'}, {kSlot, U'4'}}));
  EXPECT_EQ(field->text(), "04");
  EXPECT_EQ(window->control(kSlot)->selection(), 0);
}

// The core follows the focus that Tab moves: the field Tab enters has its text selected whole, so
// what is typed replaces it; the field Tab leaves shows its entry again, and text typed that names
// none is refused.
TEST_F(KeyInput, TabSelectsAFieldsTextAndLeavingAComboBoxsFieldShowsItsEntry) {
  auto& node = static_cast<QComboBox&>(widget(kNode));
  QLineEdit* field = node.lineEdit();
  QApplication::setActiveWindow(&view->dialog());
  static_cast<QComboBox&>(widget(kRate)).lineEdit()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(field->hasFocus());
  typeText(*field, "42");
  EXPECT_EQ(window->control(kNode)->selection(), 41);
  EXPECT_EQ(node.currentIndex(), 41);
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"node 3", "node 41"}));
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(field->text(), "  42");

  // "42q" names nothing: the entry from before the typing comes back.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_TRUE(field->hasFocus());
  field->end(false);
  typeText(*field, "q");
  EXPECT_EQ(field->text(), "  42q");
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_EQ(field->text(), "  42");
  EXPECT_EQ(window->control(kNode)->selection(), 41);

  auto& code = static_cast<QLineEdit&>(widget(kCode));
  code.setFocus();
  QTest::keyClick(&code, Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(code.hasFocus());
  typeText(code, "9");
  EXPECT_EQ(window->control(kCode)->text(), "9");
}

// The combo box's own change of entry (arrow keys, its list) is a pick: the program hears of the
// entry once, and its filter sees no characters of the entry's text.
TEST_F(KeyInput, AComboBoxsOwnChangeOfEntryIsOnePick) {
  auto& node = static_cast<QComboBox&>(widget(kNode));
  QApplication::setActiveWindow(&view->dialog());
  dialog.m_node.SetCurSel(8);
  node.lineEdit()->setFocus();
  dialog.typed.clear();
  QTest::keyClick(node.lineEdit(), Qt::Key_Down);
  EXPECT_EQ(window->control(kNode)->selection(), 9);
  EXPECT_EQ(node.lineEdit()->text(), "  10");
  EXPECT_EQ(dialog.events, std::vector<std::string>{"node 9"});
  EXPECT_TRUE(dialog.typed.empty());
}

TEST_F(KeyInput, APasteIsCutToTheLimit) {
  auto& code = static_cast<QLineEdit&>(widget(kCode));
  QGuiApplication::clipboard()->setText("34567\n89");
  press(code, Qt::Key_V, "\x16", Qt::ControlModifier);
  EXPECT_EQ(window->control(kCode)->text(), "1234");
  EXPECT_EQ(code.text(), "1234");
  EXPECT_EQ(dialog.typed, (Typed{{kCode, DialogInput::kPasteCharacter}}));
}

TEST_F(KeyInput, AFilterThatSwallowsThePasteCharacterStopsThePaste) {
  dialog.swallow.assign(1, U'\x16');  // assigning a one-character literal trips a false -Wrestrict in GCC 12 at -O2
  QGuiApplication::clipboard()->setText("3");
  press(widget(kCode), Qt::Key_V, "\x16", Qt::ControlModifier);
  EXPECT_EQ(window->control(kCode)->text(), "12");
}

TEST_F(KeyInput, TheEditingKeysGoThroughTheCoreAndNothingElseEditsTheField) {
  auto& code = static_cast<QLineEdit&>(widget(kCode));
  code.setFocus();
  dialog.m_code.SetWindowText("1234");
  code.setCursorPosition(1);
  QTest::keyClick(&code, Qt::Key_Delete);
  EXPECT_EQ(window->control(kCode)->text(), "134");

  code.setSelection(0, 2);
  QTest::keyClick(&code, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(window->control(kCode)->text(), "4");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "13");

  QTest::keyClick(&code, Qt::Key_Z, Qt::ControlModifier);  // no undo past the core
  QTest::keyClick(&code, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(window->control(kCode)->text(), "4");
  EXPECT_EQ(code.text(), "4");
  dialog.swallow.assign(1, U'x');
  code.insert("9x");  // as a middle-click paste inserts: typed, through the filter
  EXPECT_EQ(window->control(kCode)->text(), "94");
  EXPECT_EQ(code.text(), "94");
  EXPECT_EQ(
      dialog.typed,
      (Typed{{kCode, DialogInput::kCutCharacter}, {kCode, U'\x1a'}, {kCode, U'\b'}, {kCode, U'9'}, {kCode, U'x'}}));
}

TEST_F(KeyInput, KeysThatOnlyMoveKeepQtsSelectionAndItsDirection) {
  auto& code = static_cast<QLineEdit&>(widget(kCode));
  code.setFocus();
  dialog.m_code.SetWindowText("1234");
  code.setCursorPosition(4);
  QTest::keyClick(&code, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&code, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(code.selectedText(), "34");
  QTest::keyClick(&code, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(code.selectedText(), "1234");
  typeText(code, "9");
  EXPECT_EQ(window->control(kCode)->text(), "9");
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
