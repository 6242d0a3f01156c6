#pragma once
// The Qt logging categories of the layers, one per layer that finds a failure. Warnings are on
// by default, so every reason reaches standard error; debug and info lines are off until
// QT_LOGGING_RULES turns them on ("ostrel.*.debug=true"). can/ and canopen/ stay free of Qt: what
// they find is said by the layer above them, in their category. Loading this code makes the loading
// thread (the program's main thread) the one Qt takes for its main thread (Categories.cpp).

#include <QLoggingCategory>

namespace ostrel {

Q_DECLARE_LOGGING_CATEGORY(lcCan)      // "ostrel.can": CAN devices and their plugins
Q_DECLARE_LOGGING_CATEGORY(lcCanopen)  // "ostrel.canopen": the protocol (SDO, EDS files)
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)  // "ostrel.library": the master library's slots and calls
Q_DECLARE_LOGGING_CATEGORY(lcSim)      // "ostrel.sim": the simulated network

}  // namespace ostrel
