#pragma once
// What tells the six programs' consoles apart: data the one shared console (ConsoleDlg.h) reads.

#include <cstdint>

#include "console/ControlStates.h"
#include "platform/afx/Icons.h"
#include "platform/afx/WinTypes.h"

namespace ostrel::console {

// How a program adds nodes.
enum class NodeModel {
  NodeTable,   // several nodes, remembered in the node table; the selection switches Add/Remove
  SingleNode,  // one node at a time: the Node ID selector is disabled while it is added
  None,        // no nodes: the module is a device under the master ID (IoResponder)
};

// When the dialog timer (id 123, 100 ms) runs.
enum class DialogTimer {
  None,
  WhileMasterRuns,  // from Initial Master to Shutdown
  WhileNodeAdded,   // from Add Node to Remove Node or Shutdown
};

inline constexpr UINT_PTR kDialogTimerId = 123;
inline constexpr UINT kDialogTimerPeriod_ms = 100;
// The response unit in ms that adding a node passes (Ostrel_NodeAdd, Ostrel_NodeAddWithEds).
inline constexpr std::uint16_t kNodeAddResponseUnit = 200;

// The console's controls that all six share.
enum ConsoleControl : int {
  kSlotSelector = 1000,
  kBaudRateSelector = 1001,
  kNodeSelector = 1002,
  kInitialMasterButton = 1003,
};

struct ConsoleSettings {
  const char* name;  // the caption; the installed program is its lower-case form
  NodeModel nodes;
  DialogTimer timer;
  const ControlTable& controls;   // what each control state enables and shows
  const char* portConfiguration;  // uart_Open's configuration string
  const char* openFailure;        // the error box text when uart_Open fails; null: not checked
  std::uint8_t nodeAddKind;       // third argument of Ostrel_NodeAdd
  int shutdownButton;
  int addNodeButton;     // 0: none
  int removeNodeButton;  // 0: none
  int loadEdsButton;     // 0: none; switched with Add Node
  int resultList;        // the list box the console empties at its own steps; 0: none
  afx::IconDesign icon;  // icon 128
};

}  // namespace ostrel::console
