#pragma once
// The Qt logging categories of the layers, one per layer that finds a failure. Warnings are on
// by default, so every reason reaches standard error; debug and info lines are off until
// QT_LOGGING_RULES turns them on ("ostrel.*.debug=true"). can/ and canopen/ stay free of Qt: what
// they find is said by the layer above them, in their category.

#include <QLoggingCategory>

namespace ostrel {

Q_DECLARE_LOGGING_CATEGORY(lcCan)      // "ostrel.can": CAN devices and their plugins
Q_DECLARE_LOGGING_CATEGORY(lcCanopen)  // "ostrel.canopen": the protocol (SDO, EDS files)
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)  // "ostrel.library": the master library's slots and calls
Q_DECLARE_LOGGING_CATEGORY(lcSim)      // "ostrel.sim": the simulated network

// Run once, before any category is first used, on whichever thread uses it first (other threads
// do not wait for it). Qt takes the first thread that uses it for the main thread; the Qt CAN
// runtime registers here so that a program without Qt gets its application object on the
// runtime's thread before that.
void setFirstUseHook(void (*hook)());

}  // namespace ostrel
