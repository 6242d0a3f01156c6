/*
 * Gives DictStore's counterpart, DictFetch, its application object: a ConsoleApp that runs
 * CDictFetchDlg.
 */
#include "console/ConsoleApp.h"
#include "dictfetch/DictFetchDlg.h"

namespace ostrel::dictfetch {

class CDictFetchApp : public console::ConsoleApp<CDictFetchDlg> {};

}  // namespace ostrel::dictfetch

ostrel::dictfetch::CDictFetchApp theApp;
