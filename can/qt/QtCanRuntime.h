#pragma once
// The one thread of the process on which every Qt CAN device lives, with its own Qt event loop.
//
// One thread for all devices and for the whole life of the process, because plugins keep
// process-wide objects bound to the thread of their first use: virtualcan's TCP server lives
// in the thread that opened the first loopback device and relays for every process on its port.
// Were that thread to end, the port would stay open and silently relay nothing.
//
// It makes no application object: Qt allows one per process, and that one is the program's, made
// before the first bus opens, after it, or never. Without one Qt delivers events (timers, sockets)
// only to threads that declare they need none, as Qt's own service threads do (QDaemonThread);
// this thread is one of them. So it serves the same whether the program has an application
// object or not, and goes on when the program's goes.
// The thread is stopped by exit handlers, before the plugins' own statics go away.

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class QEventLoop;
class QObject;

namespace ostrel::can {

class QtCanRuntime {
 public:
  using Task = std::function<void()>;

  // Starts the thread on first use; throws std::system_error when it cannot be had.
  static QtCanRuntime& instance();

  // Runs `task` on the I/O thread after every task posted before it; false once stopped.
  bool post(Task task);
  // Runs `task` on the I/O thread and waits for it; inline when already on it. False once stopped.
  bool run(const Task& task);
  bool onIoThread() const { return std::this_thread::get_id() == ioThread_; }
  // I/O thread only: the parent for objects that must go with the thread when it stops (at exit)
  // before their owners do.
  QObject* parentOnIoThread() const { return context_; }

  // I/O thread only: call after each attempt to connect `device` ("plugin:interface"), once the
  // plugin's process-wide objects for it exist (virtualcan makes its server on the first
  // loopback attempt). The first call per device registers one more exit handler, which then
  // runs before those objects are destroyed: exit handlers and static destructors run in
  // reverse order of registration. Bounded by the number of distinct devices.
  void stopAtExitBeforeStaticsOf(const std::string& device);

 private:
  class IoThread;

  QtCanRuntime();
  void loop(std::promise<void>& ready);
  void runPosted();
  void stop();
  static void stopAtExit();

  std::unique_ptr<IoThread> thread_;
  std::thread::id ioThread_;      // set before the thread reports ready
  std::promise<void> loopEnded_;  // set by the I/O thread as its event loop ends
  QObject* context_ = nullptr;    // lives on the I/O thread; receives the wake-ups
  QEventLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::deque<Task> tasks_;             // guarded by mutex_
  bool stopped_ = false;               // guarded by mutex_
  std::set<std::string> devicesUsed_;  // I/O thread only
};

}  // namespace ostrel::can
