#pragma once
// The scripted states in which ostrel-render draws each program's dialog.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/ConsoleDlg.h"
#include "platform/afx/DialogInput.h"

namespace ostrel::screenshots {

using console::CConsoleDlg;

struct Shot {
  std::string state;  // the picture's name after the program's
  // What the user does before it is taken; the dialog, for the timer's work to be run on cue.
  std::function<void(afx::DialogInput&, CConsoleDlg&)> steps;
};

struct Scene {
  std::function<std::unique_ptr<CConsoleDlg>()> make;
  std::vector<Shot> shots;  // in order, on the same dialog
  std::string doubleScale;  // the state also drawn at 200 % scaling, as <program>-200.png; none if empty
};

const std::vector<Scene>& scenes();

}  // namespace ostrel::screenshots
