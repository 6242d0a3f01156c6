#include "log/Categories.h"

#include <QThread>

namespace ostrel {

Q_LOGGING_CATEGORY(lcCan, "ostrel.can", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCanopen, "ostrel.canopen", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLibrary, "ostrel.library", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSim, "ostrel.sim", QtWarningMsg)

namespace {

// Qt takes the first thread that uses it for the program's main thread, the one its application
// object belongs on (on another, Qt warns, and the object's event loop is not GLib's default one).
// Our threads (engines, simulated devices) log, and may do so before the program makes that object
// or while it starts the library from a thread of its own; so the thread that loads this code,
// the program's main thread, is made Qt's first.
[[maybe_unused]] const bool loadingThreadIsQtsMain = QThread::currentThread() != nullptr;

}  // namespace
}  // namespace ostrel
