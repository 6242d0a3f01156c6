/*
 * Keeps the installed realisation in one file-local pointer; windowSystem() returns it, or ends
 * the process when none is installed.
 */
#include "platform/afx/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/afx/Window.h"

namespace ostrel::afx {
namespace {

WindowSystem* installed = nullptr;

}  // namespace

WindowSystem& windowSystem() {
  if (!installed) {
    std::fputs("ostrel afx: no window system is installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void DialogView::itemAdded(const Control& control, int) { changed(control, Aspect::Items); }

// Returns the previous pointer, which a caller can install again later to restore it.
WindowSystem* installWindowSystem(WindowSystem* system) { return std::exchange(installed, system); }

}  // namespace ostrel::afx
