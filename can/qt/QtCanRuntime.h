#pragma once
// The one thread of the process on which every Qt CAN device lives, with its own Qt event loop.
//
// One thread for all devices and for the whole life of the process, because plugins keep
// process-wide objects bound to the thread of their first use: virtualcan's TCP server lives
// in the thread that opened the first loopback device and relays for every process on its port.
// Were that thread to end, the port would stay open and silently relay nothing.
//
// Qt wants an application object for event loops and plugin loading. A program that runs Qt has
// one when the first bus opens: the thread uses it (an event loop of its own needs no second
// one). A program without Qt (the engine's executor, tests, a console tool) gets a private
// QCoreApplication, made on this thread and kept to the end. Qt takes the first thread that uses
// it for the main one, so that object is made before the library's first log line too (else Qt
// warns that it is not on the main thread). Qt allows one application object,
// so a program that makes its own after that is stopped at once with a message saying to make
// it before the first bus opens (left alone, it would hang or crash in Qt later). The program's
// application object, when it goes, stops the thread first: without one, Qt delivers no more
// events to it (a bus closed after that is left to the process's end).
// The thread is stopped by exit handlers, before the plugins' own statics go away.

#include <deque>
#include <functional>
#include <future>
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
  // Whether the runtime made the application object (the program had none).
  bool madeApplication() const;
  // I/O thread only: the parent for objects that must go with the thread when it stops before
  // their owners do (the program's application object went first).
  QObject* parentOnIoThread() const { return context_; }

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
  std::deque<Task> tasks_;             // guarded by mutex_
  bool stopped_ = false;               // guarded by mutex_
  std::set<std::string> devicesUsed_;  // I/O thread only
};

}  // namespace ostrel::can
