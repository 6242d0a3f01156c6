#include "can/qt/QtCanRuntime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <cstdlib>
#include <future>
#include <utility>

namespace ostrel::can {

QtCanRuntime& QtCanRuntime::instance() {
  // Never destroyed: the exit handlers stop its thread, and objects of plugins may still refer
  // to the application object it made.
  static QtCanRuntime* const runtime = new QtCanRuntime;
  return *runtime;
}

QtCanRuntime::QtCanRuntime() {
  std::promise<void> ready;
  thread_ = std::thread([this, &ready] { loop(ready); });
  ready.get_future().wait();
  std::atexit(stopAtExit);
}

void QtCanRuntime::loop(std::promise<void>& ready) {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "ostrel-can";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  }
  QEventLoop eventLoop;
  QObject context;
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
  if (tasks_.size() == 1) QMetaObject::invokeMethod(context_, [this] { runPosted(); }, Qt::QueuedConnection);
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
    QMetaObject::invokeMethod(context_, [this] { loop_->quit(); }, Qt::QueuedConnection);
  }
  // An exit() called on the I/O thread itself cannot wait for it.
  if (onIoThread())
    thread_.detach();
  else
    thread_.join();
}

void QtCanRuntime::stopAtExit() { instance().stop(); }

}  // namespace ostrel::can
