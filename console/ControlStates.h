#pragma once
// The console's control states as data: for each state the console enters, what it does to each
// of its controls, one table per kind of console below. A program names its table in its
// ConsoleSettings; the console applies the row of the state it enters (CConsoleDlg::EnterState)
// and decides no enabling or showing elsewhere.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel::console {

enum class ControlState : std::uint8_t {
  Opened,         // the dialog as it opens
  MasterStarted,  // Initial Master succeeded
  NodeAdded,      // Add Node (or Load EDS) succeeded, or an added node was chosen
  NodeRemoved,    // Remove Node succeeded, or a node not added was chosen
  MasterStopped,  // Shutdown succeeded
};

// One property of a control in a state: set on, set off, or kept as the state before left it
// (a control the template enables stays so until a state switches it).
enum class Switch : std::uint8_t { Kept, On, Off };

struct ControlLook {
  Switch enabled = Switch::Kept;
  Switch shown = Switch::Kept;
};

inline constexpr ControlLook keep{};
inline constexpr ControlLook enable{Switch::On};
inline constexpr ControlLook disable{Switch::Off};
inline constexpr ControlLook hide{Switch::Kept, Switch::Off};  // hidden, enabled or not as it was
inline constexpr ControlLook show{Switch::Kept, Switch::On};
inline constexpr ControlLook enableShow{Switch::On, Switch::On};
inline constexpr ControlLook disableHide{Switch::Off, Switch::Off};
inline constexpr ControlLook disableShow{Switch::Off, Switch::On};

// What entering a state does to the console's controls. Add Node's look is Load EDS's too; the
// node controls are the program's (SwitchNodeControls); the result list is emptied, not switched.
struct ControlRow {
  ControlState state;
  ControlLook slot, baudRate, nodeId, initialMaster, shutdown, addNode, removeNode;
  Switch nodeControls;
  bool emptiesResultList;
};

using ControlTable = std::array<ControlRow, 5>;

// The row of a state: a table holds one row per state, in the order of ControlState.
constexpr const ControlRow& rowOf(const ControlTable& table, ControlState state) {
  return table[static_cast<std::size_t>(state)];
}
constexpr bool inStateOrder(const ControlTable& table) {
  for (std::size_t row = 0; row < table.size(); ++row)
    if (table[row].state != static_cast<ControlState>(row)) return false;
  return true;
}

using enum ControlState;

// Nodes remembered in the node table (Metronome): the node chosen switches Add Node and Remove
// Node. Initial Master, stacked over Shutdown, stays enabled while it is hidden; Shutdown is
// never switched: the template's enabled button is uncovered.
// clang-format off
inline constexpr ControlTable kNodeTableControls{{
    // state        slot     rate     node ID  Initial Master  Shutdown  Add Node      Remove   node controls   empties
    {Opened,        enable,  enable,  disable, enable,         keep,     disable,      keep,    Switch::Off,    false},
    {MasterStarted, disable, disable, enable,  hide,           keep,     enable,       keep,    Switch::Kept,   false},
    {NodeAdded,     keep,    keep,    keep,    keep,           keep,     disableHide,  enable,  Switch::On,     false},
    {NodeRemoved,   keep,    keep,    keep,    keep,           keep,     enableShow,   disable, Switch::Off,    false},
    {MasterStopped, enable,  enable,  disable, show,           keep,     disableShow,  disable, Switch::Off,    false},
}};
// clang-format on

// One node at a time (ProcData, DictStore, DictFetch): as the node table's, but the Node ID
// selector rests while the node is added.
// clang-format off
inline constexpr ControlTable kSingleNodeControls{{
    rowOf(kNodeTableControls, Opened),
    rowOf(kNodeTableControls, MasterStarted),
    // state        slot     rate     node ID  Initial Master  Shutdown  Add Node      Remove   node controls   empties
    {NodeAdded,     keep,    keep,    disable, keep,           keep,     disableHide,  enable,  Switch::On,     false},
    {NodeRemoved,   keep,    keep,    enable,  keep,           keep,     enableShow,   disable, Switch::Off,    false},
    rowOf(kNodeTableControls, MasterStopped),
}};
// clang-format on

// The node table behind a monitor that polls while the master runs (Eavesdrop): Shutdown is
// switched rather than left behind Initial Master, Initial Master rests while hidden, and the
// monitor's list is emptied whenever no node shows in it.
// clang-format off
inline constexpr ControlTable kMonitorControls{{
    // state        slot     rate     node ID  Initial Master  Shutdown  Add Node      Remove   node controls   empties
    {Opened,        enable,  enable,  disable, enable,         disable,  disable,      disable, Switch::Kept,   true},
    {MasterStarted, disable, disable, enable,  disableHide,    enable,   enable,       keep,    Switch::Kept,   false},
    rowOf(kNodeTableControls, NodeAdded),
    {NodeRemoved,   keep,    keep,    keep,    keep,           keep,     enableShow,   disable, Switch::Off,    true},
    {MasterStopped, enable,  enable,  disable, enableShow,     disable,  disableShow,  disable, Switch::Kept,   true},
}};
// clang-format on

// No nodes: the module is a device under the master ID chosen before it starts (IoResponder),
// its event list emptied at each start and stop.
// clang-format off
inline constexpr ControlTable kDeviceControls{{
    // state        slot     rate     node ID  Initial Master  Shutdown  Add Node      Remove   node controls   empties
    {Opened,        enable,  enable,  enable,  enable,         disable,  keep,         keep,    Switch::Kept,   true},
    {MasterStarted, disable, disable, disable, disableHide,    enable,   keep,         keep,    Switch::Kept,   false},
    {NodeAdded,     keep,    keep,    keep,    keep,           keep,     keep,         keep,    Switch::Kept,   false},
    {NodeRemoved,   keep,    keep,    keep,    keep,           keep,     keep,         keep,    Switch::Kept,   false},
    {MasterStopped, enable,  enable,  enable,  enableShow,     disable,  keep,         keep,    Switch::Kept,   true},
}};
// clang-format on

static_assert(inStateOrder(kNodeTableControls) && inStateOrder(kSingleNodeControls) && inStateOrder(kMonitorControls) &&
              inStateOrder(kDeviceControls));

}  // namespace ostrel::console
