#pragma once
// The one event line on its way from the request handlers, on the library's thread, to the
// dialog's timer. A line not yet taken is replaced by the next: the slot holds one line, not a
// queue. The slot and its lock live for the whole run of the program; the lock is held only to
// move the text in or out.

#include "platform/afx/Afx.h"

namespace ostrel::ioresponder {

void SetPendingLine(CString text);
// The line waiting, or an empty text; the slot is empty afterwards.
CString TakePendingLine();

}  // namespace ostrel::ioresponder
