#include "can/qt/QtCanRuntime.h"

#include <QtCore/private/qthread_p.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageLogContext>
#include <QObject>
#include <QString>

#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

#include "can/TimingThread.h"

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

}  // namespace

// A thread Qt serves events to without an application object (QtCanRuntime.h).
class QtCanRuntime::IoThread final : public QDaemonThread {
 public:
  explicit IoThread(std::function<void()> body) : body_(std::move(body)) {}

 private:
  void run() override { body_(); }
  std::function<void()> body_;
};

QtCanRuntime& QtCanRuntime::instance() {
  // Never destroyed: the exit handlers stop its thread, and a thread object destroyed while its
  // thread runs (exit() called on the I/O thread itself) would abort the process.
  static QtCanRuntime* const runtime = new QtCanRuntime;
  return *runtime;
}

QtCanRuntime::QtCanRuntime() {
  // Qt makes its log format on the first line it formats and destroys it at exit, in reverse
  // order of making. Made here, before the exit handler that stops the thread is registered, it
  // outlives the thread, which may still be saying something (a peer gone) as the process ends.
  qFormatLogMessage(QtDebugMsg, QMessageLogContext(), QString());
  std::promise<void> ready;
  thread_ = std::make_unique<IoThread>([this, &ready] { loop(ready); });
  thread_->start();
  if (!thread_->isRunning())
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "Qt CAN I/O thread");
  ready.get_future().wait();
  std::atexit(stopAtExit);
}

void QtCanRuntime::loop(std::promise<void>& ready) {
  becomeTimingThread("ostrel-can-io");
  QEventLoop eventLoop;
  Wakeup context(mutex_, [this] { runPosted(); });
  context_ = &context;
  loop_ = &eventLoop;
  ioThread_ = std::this_thread::get_id();
  ready.set_value();
  eventLoop.exec();
  loopEnded_.set_value();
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
  // An exit() called on the I/O thread itself cannot wait for it. QThread::wait() alone would not
  // do for ThreadSanitizer: it sees no order in a wait for a thread that has already ended.
  if (onIoThread()) return;
  loopEnded_.get_future().wait();
  thread_->wait();
}

void QtCanRuntime::stopAtExit() { instance().stop(); }

}  // namespace ostrel::can
