/*
 * Instantiates the console application template with the eavesdrop dialog and creates the
 * program's single global application object.
 */
#include "console/ConsoleApp.h"
#include "eavesdrop/EavesdropDlg.h"

namespace ostrel::eavesdrop {

class CEavesdropApp : public console::ConsoleApp<CEavesdropDlg> {};

}  // namespace ostrel::eavesdrop

ostrel::eavesdrop::CEavesdropApp theApp;
