// Clicks and picks on the widgets (the list box's in LineListTest) reach the program's handlers, and the widgets show
// what the handlers did; a message box answers with the button the user chose.
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/afx/qt/tests/QtFixture.h"

namespace ostrel::afx::qt::tests {
namespace {

using Events = std::vector<std::string>;
using UserInput = QtFixture;

TEST_F(UserInput, AClickReachesTheHandlerAndItsChangesShow) {
  static_cast<QPushButton&>(widget(kStart)).click();
  EXPECT_EQ(dialog.events, (Events{"start"}));
  EXPECT_TRUE(widget(kStart).isHidden());
  EXPECT_EQ(view->dialog().childAt(widget(kStop).geometry().center()), &widget(kStop));
}

TEST_F(UserInput, PicksSelectInTheCoreAndNotify) {
  auto& node = static_cast<QComboBox&>(widget(kNode));
  ASSERT_EQ(node.count(), 127);
  EXPECT_EQ(node.itemText(0), "    1");
  emit node.activated(3);  // as the combo box's list reports a user's pick
  EXPECT_EQ(window->control(kNode)->selection(), 3);
  EXPECT_EQ(node.currentText(), "    4");
  EXPECT_EQ(dialog.events, (Events{"node 3"}));
}

TEST_F(UserInput, AMessageBoxAnswersWithTheButtonChosen) {
  for (const auto& [button, event] : {std::pair{QMessageBox::No, "no"}, std::pair{QMessageBox::Yes, "yes"}}) {
    dialog.events.clear();
    // Runs inside the box's own loop, once it is shown.
    QTimer::singleShot(0, [button = button] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) box->button(button)->click();
    });
    static_cast<QPushButton&>(widget(kAsk)).click();
    EXPECT_EQ(dialog.events, (Events{event}));
  }
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
