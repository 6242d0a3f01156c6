#include "can/qt/QtCanRuntime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageLogger>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <utility>

#include "can/TimingThread.h"
#include "log/Categories.h"

namespace ostrel::can {
namespace {

// Runs the posted tasks when woken. A wake-up is an event posted under the task queue's lock, and
// read here under it too: Qt hands events between threads by locks of its own, which
// ThreadSanitizer cannot see, so the queue's lock is what orders the event for it.
class Wakeup final : public QObject {
 public:
  static constexpr QEvent::Type kType = QEvent::User;
  Wakeup(std::mutex& queueLock, std::function<void()> onWake) : queueLock_(queueLock), onWake_(std::move(onWake)) {}

  bool event(QEvent* event) override {
    bool wake = false;
    {
      const std::lock_guard lock(queueLock_);
      wake = event->type() == kType;
    }
    if (!wake) return QObject::event(event);
    onWake_();
    return true;
  }

 private:
  std::mutex& queueLock_;
  std::function<void()> onWake_;
};

// The application object the runtime made, if it made one.
std::atomic<QCoreApplication*> privateApplication{nullptr};

// Run by Qt as each application object is made (and at once when registered): a second one,
// made by the program after the runtime made its own, cannot work beside it.
void refuseAnotherApplication() {
  const QCoreApplication* made = privateApplication.load();
  if (made == nullptr || QCoreApplication::instance() == made) return;
  QMessageLogger(nullptr, 0, nullptr, lcCan().categoryName())
      .fatal(
          "the program made its Qt application object after a Qt CAN bus had opened, for which the library "
          "had made one of its own (Qt allows one): make the QApplication before the first bus opens");
}

// Before the first log line of a program without Qt, whichever thread says it, its application
// object is made on the runtime's thread (QtCanRuntime.h says why).
[[maybe_unused]] const bool applicationBeforeLogging = (setFirstUseHook([] {
                                                          if (QCoreApplication::instance() == nullptr)
                                                            QtCanRuntime::instance();
                                                        }),
                                                        true);

}  // namespace

QtCanRuntime& QtCanRuntime::instance() {
  // Never destroyed: the exit handlers stop its thread, and objects of plugins may still refer
  // to the application object it made.
  static QtCanRuntime* const runtime = new QtCanRuntime;
  return *runtime;
}

QtCanRuntime::QtCanRuntime() {
  // Qt makes its log format on the first line it formats and destroys it at exit, in reverse
  // order of making. Made here, before the exit handler that stops the thread is registered, it
  // outlives the thread, which may still be saying something (a peer gone) as the process ends.
  qFormatLogMessage(QtDebugMsg, QMessageLogContext(), QString());
  std::promise<void> ready;
  thread_ = std::thread([this, &ready] { loop(ready); });
  ready.get_future().wait();
  std::atexit(stopAtExit);
}

bool QtCanRuntime::madeApplication() const { return privateApplication.load() != nullptr; }

void QtCanRuntime::loop(std::promise<void>& ready) {
  becomeTimingThread("ostrel-can-io");
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "ostrel-can";
    static char* argv[] = {name, nullptr};
    privateApplication = new QCoreApplication(argc, argv);
    qAddPreRoutine(refuseAnotherApplication);
  } else {
    qAddPostRoutine(stopAtExit);
  }
  qCDebug(lcCan, madeApplication() ? "Qt CAN devices on a thread of their own, with an application object of ours"
                                   : "Qt CAN devices on a thread of their own, with the program's application object");
  QEventLoop eventLoop;
  Wakeup context(mutex_, [this] { runPosted(); });
  context_ = &context;
  loop_ = &eventLoop;
  ready.set_value();
  eventLoop.exec();
}

bool QtCanRuntime::post(Task task) {
  const std::lock_guard lock(mutex_);
  if (stopped_) return false;
  tasks_.push_back(std::move(task));
  // One wake-up per batch; posted under the lock so that it is queued before stop()'s quit.
  if (tasks_.size() == 1) QCoreApplication::postEvent(context_, new QEvent(Wakeup::kType));
  return true;
}

void QtCanRuntime::runPosted() {
  for (;;) {
    Task task;
    {
      const std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

bool QtCanRuntime::run(const Task& task) {
  if (onIoThread()) {
    task();
    return true;
  }
  std::promise<void> done;
  if (!post([&] {
        task();
        done.set_value();
      }))
    return false;
  done.get_future().wait();
  return true;
}

void QtCanRuntime::stopAtExitBeforeStaticsOf(const std::string& device) {
  if (devicesUsed_.insert(device).second) std::atexit(stopAtExit);
}

void QtCanRuntime::stop() {
  {
    const std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    // By name, not by functor, for the reason Wakeup gives.
    QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
  }
  // An exit() called on the I/O thread itself cannot wait for it.
  if (onIoThread())
    thread_.detach();
  else
    thread_.join();
}

void QtCanRuntime::stopAtExit() { instance().stop(); }

}  // namespace ostrel::can
