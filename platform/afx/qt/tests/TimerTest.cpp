// The program's window timers fire from the Qt loop when the core says they are due, also inside
// a message box's own loop. The tests run the loop until the tick arrives; nothing sleeps.
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/afx/qt/tests/QtFixture.h"

namespace ostrel::afx::qt::tests {
namespace {

// Runs the loop until done() holds, or gives up after ten seconds.
bool runUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// The time of the first tick among the events, or -1.
long firstTick(const std::vector<std::string>& events) {
  for (const std::string& event : events)
    if (event.starts_with("tick 123 @")) return std::stol(event.substr(event.find('@') + 1));
  return -1;
}

using Timers = QtFixture;

TEST_F(Timers, ATimerFiresOnceItIsDue) {
  const Millis started = system.now();
  static_cast<QPushButton&>(widget(kStart)).click();  // sets a 100 ms timer
  ASSERT_TRUE(runUntil([this] { return firstTick(dialog.events) >= 0; }));
  EXPECT_GE(firstTick(dialog.events), started.count() + 100);
}

TEST_F(Timers, TimersKeepFiringWhileAMessageBoxIsOpen) {
  static_cast<QPushButton&>(widget(kStart)).click();
  QTimer::singleShot(0, [this] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
        runUntil([this] { return firstTick(dialog.events) >= 0; });
        box->button(QMessageBox::No)->click();
      }
  });
  static_cast<QPushButton&>(widget(kAsk)).click();
  ASSERT_EQ(dialog.events.size(), 3u);
  EXPECT_EQ(dialog.events[0], "start");
  EXPECT_GE(firstTick(dialog.events), 100);
  EXPECT_EQ(dialog.events[2], "no");
}

}  // namespace
}  // namespace ostrel::afx::qt::tests
