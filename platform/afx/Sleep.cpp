/*
 * Forwards Sleep to the window system, as a span of milliseconds.
 */
#include "platform/afx/Sleep.h"

#include "platform/afx/WindowSystem.h"

void Sleep(DWORD dwMilliseconds) { ostrel::afx::windowSystem().sleep(ostrel::afx::Millis{dwMilliseconds}); }
