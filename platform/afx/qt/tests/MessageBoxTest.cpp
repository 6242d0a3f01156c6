// A message box with details on Qt: the details behind Qt's own "Show Details..." button, the box
// otherwise as it is without them: its text, caption and buttons, and what Escape answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <optional>

#include "platform/afx/Wnd.h"
#include "platform/afx/qt/QtWindowSystem.h"

namespace ostrel::afx::qt::tests {
namespace {

struct ShownBox {
  QString text;
  QString caption;
  QString details;
  QMessageBox::StandardButtons buttons;
  bool offersDetails = false;  // a button besides the standard ones
  int answer = 0;              // to Escape
};

// Shows the box, notes what it shows and answers it with Escape.
ShownBox showBox(LPCTSTR details, UINT type) {
  std::optional<ShownBox> shown;
  QTimer::singleShot(0, [&shown] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
        bool extra = false;
        for (QAbstractButton* button : box->buttons())
          extra = extra || box->standardButton(button) == QMessageBox::NoButton;
        shown = ShownBox{box->text(), box->windowTitle(), box->detailedText(), box->standardButtons(), extra};
        QTest::keyClick(box, Qt::Key_Escape);
      }
  });
  const int answer = CWnd().MessageBox("SDO Write Error, = 19", "Error", type, details);
  EXPECT_TRUE(shown.has_value());
  if (!shown) return {};
  shown->answer = answer;
  return *shown;
}

TEST(MessageBox, DetailsAreBehindTheBoxWhichStaysAsItWasWithoutThem) {
  const QtWindowSystem system;
  const char* const reason = "19: slot 0 has no bus (bound by --slot): nosuchplugin:can0: no Qt CAN plugin";
  for (const UINT type : {MB_OK, MB_YESNO, MB_OKCANCEL}) {
    SCOPED_TRACE(type);
    const ShownBox plain = showBox(nullptr, type);
    EXPECT_EQ(plain.details, "");
    EXPECT_FALSE(plain.offersDetails);
    EXPECT_FALSE(showBox("", type).offersDetails);

    const ShownBox detailed = showBox(reason, type);
    EXPECT_EQ(detailed.details, reason);
    EXPECT_TRUE(detailed.offersDetails);
    EXPECT_EQ(detailed.text, "SDO Write Error, = 19");
    EXPECT_EQ(detailed.caption, "Error");
    EXPECT_EQ(detailed.text, plain.text);
    EXPECT_EQ(detailed.caption, plain.caption);
    EXPECT_EQ(detailed.buttons, plain.buttons);
    EXPECT_EQ(detailed.answer, plain.answer);
  }
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
