/*
 * The program's single application object: a console application running the Metronome dialog.
 */
#include "console/ConsoleApp.h"
#include "metronome/MetronomeDlg.h"

namespace ostrel::metronome {

class CMetronomeApp : public console::ConsoleApp<CMetronomeDlg> {};

}  // namespace ostrel::metronome

ostrel::metronome::CMetronomeApp theApp;
