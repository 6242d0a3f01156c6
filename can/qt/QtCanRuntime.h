#pragma once
// The one thread of the process on which every Qt CAN device lives, with its own Qt event loop.
//
// One thread for all devices and for the whole life of the process, because plugins keep
// process-wide objects bound to the thread of their first use: virtualcan's TCP server lives
// in the thread that opened the first loopback device and relays for every process on its port.
// Were that thread to end, the port would stay open and silently relay nothing.
//
// Qt wants an application object for event loops and plugin loading. When the program has none
// (the engine's executor, tests, a console tool), the runtime creates a QCoreApplication on its
// own thread and keeps it to the end. A Qt program must create its QApplication before the first
// bus opens. The thread is stopped by exit handlers, before the plugins' own statics go away.

#include <deque>
#include <future>
#include <functional>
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

  // Starts the thread (and the application object if needed) on first use.
  static QtCanRuntime& instance();

  // Runs `task` on the I/O thread after every task posted before it; false once stopped.
  bool post(Task task);
  // Runs `task` on the I/O thread and waits for it; inline when already on it. False once stopped.
  bool run(const Task& task);
  bool onIoThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  // I/O thread only: call after each attempt to connect `device` ("plugin:interface"), once the
  // plugin's process-wide objects for it exist (virtualcan makes its server on the first
  // loopback attempt). The first call per device registers one more exit handler, which then
  // runs before those objects are destroyed: exit handlers and static destructors run in
  // reverse order of registration. Bounded by the number of distinct devices.
  void stopAtExitBeforeStaticsOf(const std::string& device);

 private:
  QtCanRuntime();
  void loop(std::promise<void>& ready);
  void runPosted();
  void stop();
  static void stopAtExit();

  std::thread thread_;
  QObject* context_ = nullptr;  // lives on the I/O thread; receives the wake-ups
  QEventLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::deque<Task> tasks_;  // guarded by mutex_
  bool stopped_ = false;    // guarded by mutex_
  std::set<std::string> devicesUsed_;  // I/O thread only
};

}  // namespace ostrel::can
