#pragma once
// Sleep: blocks the user-interface thread. No message is handled meanwhile; a timer that falls
// due is delivered once afterwards. On the headless realisation the virtual clock moves on.

#include "platform/afx/WinTypes.h"

void Sleep(DWORD dwMilliseconds);
