/*
 * Gives DictStore its application object: a ConsoleApp that runs CDictStoreDlg.
 */
#include "console/ConsoleApp.h"
#include "dictstore/DictStoreDlg.h"

namespace ostrel::dictstore {

class CDictStoreApp : public console::ConsoleApp<CDictStoreDlg> {};

}  // namespace ostrel::dictstore

ostrel::dictstore::CDictStoreApp theApp;
