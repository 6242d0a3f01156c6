/*
 * Declares the application class, a console application whose dialog is CIoResponderDlg, and its
 * one global instance.
 */
#include "console/ConsoleApp.h"
#include "ioresponder/IoResponderDlg.h"

namespace ostrel::ioresponder {

class CIoResponderApp : public console::ConsoleApp<CIoResponderDlg> {};

}  // namespace ostrel::ioresponder

ostrel::ioresponder::CIoResponderApp theApp;
