#include "platform/afx/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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

WindowSystem* installWindowSystem(WindowSystem* system) { return std::exchange(installed, system); }

}  // namespace ostrel::afx
