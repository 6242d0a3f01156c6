/*
 * The process's single application object: the console app running the ProcData dialog.
 */
#include "console/ConsoleApp.h"
#include "procdata/ProcDataDlg.h"

namespace ostrel::procdata {

class CProcDataApp : public console::ConsoleApp<CProcDataDlg> {};

}  // namespace ostrel::procdata

ostrel::procdata::CProcDataApp theApp;
