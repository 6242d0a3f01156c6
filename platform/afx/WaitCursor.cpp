/*
 * Counts open wait-cursor scopes in one file-level integer and tells the window system only when
 * the count moves between zero and above zero; WaitCursorAside zeroes it and adds its share back
 * afterwards.
 */
#include "platform/afx/WaitCursor.h"

#include <utility>

#include "platform/afx/WindowSystem.h"

namespace ostrel::afx {
namespace {

int openScopes = 0;

// Returns the count it replaces.
int setOpenScopes(int count) {
  const int before = std::exchange(openScopes, count);
  if ((before > 0) != (count > 0)) windowSystem().showWaitCursor(count > 0);
  return before;
}

}  // namespace

WaitCursorAside::WaitCursorAside() : setAside_(setOpenScopes(0)) {}

WaitCursorAside::~WaitCursorAside() { setOpenScopes(openScopes + setAside_); }

}  // namespace ostrel::afx

CWaitCursor::CWaitCursor() { ostrel::afx::setOpenScopes(ostrel::afx::openScopes + 1); }

CWaitCursor::~CWaitCursor() { ostrel::afx::setOpenScopes(ostrel::afx::openScopes - 1); }
