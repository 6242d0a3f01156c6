#pragma once
// The module's answers as a CANopen device, installed with the library when the master starts.
// The library calls each after a request of its kind arrived, possibly on a thread other than
// the dialog's: each fetches its request, answers it from the controller's digital I/O (DO module
// in I/O slot 1, DI module in I/O slot 2, 16 channels each) and hands one event line to the
// dialog through the pending line. They read the console's port, master ID and mode, which do
// not change while the master runs, and touch no window.
//
//   ReadSdoIsr    0x6000 (inputs) and 0x6200 (outputs read back): sub-index 0 answers 2, 1 and 2
//                 a group of 8 channels; anything else an SDO abort
//   WriteSdoIsr   0x6200 sub-index 1 or 2, one byte: that group of outputs; anything else an abort
//   OutputPdoIsr  RPDO 1 of the module (0x200 + master ID), 2 bytes or more: all 16 outputs
//   RemotePdoIsr  a remote request for TPDO 1 (0x180 + master ID): reads and reports the inputs

namespace ostrel::ioresponder {

void ReadSdoIsr();
void WriteSdoIsr();
void OutputPdoIsr();
void RemotePdoIsr();

}  // namespace ostrel::ioresponder
