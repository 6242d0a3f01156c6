/*
 * Gathers the six programs with each dialog's factory and console control ids, a lookup by name,
 * gtest printers, and ProgramFixture. The fixture's constructor clears the shared console state,
 * open() builds and opens the dialog on the headless driver, and the accessors then read back the
 * controls' state, the error boxes, the filtered library calls and the dialog timer. The
 * destructor closes the driver only if a test has not already closed it.
 */
#include "tests/programs/ProgramTable.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "console/ConsoleSettings.h"
#include "dictfetch/DictFetchDlg.h"
#include "dictstore/DictStoreDlg.h"
#include "eavesdrop/EavesdropDlg.h"
#include "ioresponder/IoResponderDlg.h"
#include "metronome/MetronomeDlg.h"
#include "procdata/ProcDataDlg.h"

namespace ostrel::console::tests {

// Returns a new dialog as CDialog, so that every table entry fits one std::function type.
template <typename Dialog>
std::unique_ptr<CDialog> make() {
  return std::make_unique<Dialog>();
}

// Built once, on the first call. The fields follow ProgramCase's order: name, make, shutdown,
// addNode, removeNode, loadEds, nodeControls, port, openFailure. A 0 id means the program lacks
// that button, as IoResponder lacks Add and Remove Node, and only Eavesdrop has a load id.
const std::vector<ProgramCase>& programs() {
  // clang-format off
  static const std::vector<ProgramCase> table{
      {"Eavesdrop", make<eavesdrop::CEavesdropDlg>, 1004, 1005, 1008, 1006, {}, "", "Open Com Error"},
      {"ProcData", make<procdata::CProcDataDlg>, 1004, 1005, 1006, 0,
       {1009, 1008, 1007, 1011, 1010, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019},
       "COM1:,115200,N,8,1", "Open Com 1 Error"},
      {"Metronome", make<metronome::CMetronomeDlg>, 1004, 1005, 1006, 0, {1007, 1008, 1009, 1011, 1012},
       "COM1:,115200,N,8,1", "Open Com 1 Error"},
      {"IoResponder", make<ioresponder::CIoResponderDlg>, 1004, 0, 0, 0, {}, "", ""},
      {"DictStore", make<dictstore::CDictStoreDlg>, 1004, 1005, 1006, 0,
       {1009, 1014, 1015, 1007, 1008, 1010, 1011, 1012, 1013}, "COM1:,115200,N,8,1", "Open Com 1 Error"},
      {"DictFetch", make<dictfetch::CDictFetchDlg>, 1008, 1004, 1009, 0, {1005, 1006, 1007, 1010}, "",
       "Open Com 0 Error"},
  };
  // clang-format on
  return table;
}

// A linear search; an unknown name throws std::out_of_range carrying the name, which ends the
// calling test.
const ProgramCase& program(const std::string& name) {
  for (const ProgramCase& entry : programs())
    if (entry.name == name) return entry;
  throw std::out_of_range(name);
}

// Names each parameterised instance after its program, and every name in the table is a valid
// gtest identifier.
std::string programName(const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.name; }

void PrintTo(const ProgramCase& program, std::ostream* out) { *out << program.name; }

// Both strings are compared whole, so the order of names matters. view() always writes them in its
// fixed control order.
bool operator==(const ConsoleView& left, const ConsoleView& right) {
  return left.enabled == right.enabled && left.hidden == right.hidden;
}

void PrintTo(const ConsoleView& view, std::ostream* out) {
  *out << "{enabled: \"" << view.enabled << "\", hidden: \"" << view.hidden << "\"}";
}

// console() is shared between tests, so it is reset here to keep one test's node table or node ID
// from reaching the next.
ProgramFixture::ProgramFixture(const ProgramCase& programCase) : program(programCase) { console() = {}; }

// Skips the close when a test has closed the driver itself, as the ProcData close test does.
ProgramFixture::~ProgramFixture() {
  if (driver.isOpen()) driver.close();
}

void ProgramFixture::open() {
  dialog.reset();  // one program's dialog at a time: its template is registered while it exists
  dialog = program.make();
  driver.open(*dialog);
}

// Each list is built by appending names, space-separated, in the order of the controls array. For
// example, a started program might read "node shutdown add" as enabled.
ConsoleView ProgramFixture::view() const {
  ConsoleView view;
  const auto note = [](std::string& list, const std::string& name) { list += (list.empty() ? "" : " ") + name; };
  // clang-format off
  const std::pair<const char*, int> controls[] = {
      {"slot", kSlotSelector},        {"rate", kBaudRateSelector}, {"node", kNodeSelector},
      {"init", kInitialMasterButton}, {"shutdown", program.shutdown}, {"add", program.addNode},
      {"load", program.loadEds},      {"remove", program.removeNode},
  };
  // clang-format on
  for (const auto& [name, id] : controls) {
    // A control the program lacks (id 0) appears in neither list.
    if (!id) continue;
    const afx::Control& control = driver.control(id);
    if (control.enabled()) note(view.enabled, name);
    if (!control.visible()) note(view.hidden, name);
  }
  // The node controls are summed up as "controls" when all are enabled and "controls(some)" when
  // only part are; none enabled adds nothing. For example, 2 of Metronome's 5 enabled gives
  // "controls(some)".
  if (!program.nodeControls.empty()) {
    int enabled = 0;
    for (const int id : program.nodeControls) enabled += driver.control(id).enabled() ? 1 : 0;
    if (enabled == static_cast<int>(program.nodeControls.size()))
      note(view.enabled, "controls");
    else if (enabled != 0)
      note(view.enabled, "controls(some)");
  }
  return view;
}

// Each box is also checked to be an MB_OK box captioned "Error". The checks are non-fatal, so the
// texts are returned either way.
std::vector<std::string> ProgramFixture::boxes() const {
  std::vector<std::string> texts;
  for (const afx::MessageBoxRequest& box : driver.messageBoxes()) {
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, MB_OK);
    texts.push_back(box.text);
  }
  return texts;
}

std::vector<std::string> ProgramFixture::calls() const {
  // What the programs do in their own steps after the console's (Eavesdrop's listen mode, PDO
  // declarations and monitor, IoResponder's installs, Metronome's SYNC COB-ID and table); every
  // other call is the console's.
  static const char* const programSteps[] = {
      "Ostrel_ListenModeSet(",       "Ostrel_EmcyIdSet(",          "Ostrel_PdoInstall(",
      "Ostrel_NodeStateGet(",        "Ostrel_EmcyIdGet(",          "Ostrel_EmcyRead(",
      "Ostrel_RxPdoIdsGet(",         "Ostrel_TxPdoIdsGet(",        "Ostrel_PdoRead(",
      "Ostrel_SdoReadIsrInstall(",   "Ostrel_SdoWriteIsrInstall(", "Ostrel_OutputPdoIsrInstall(",
      "Ostrel_RemotePdoIsrInstall(", "Ostrel_SyncIdGet(",          "Ostrel_SyncListGet("};
  // Keeps the library's call order. A call is dropped only if it starts with one of the prefixes,
  // and each prefix ends in "(", so a longer function name that shares the stem still counts as
  // the console's.
  std::vector<std::string> calls;
  for (const std::string& call : library.calls())
    if (std::none_of(std::begin(programSteps), std::end(programSteps),
                     [&call](const char* step) { return call.starts_with(step); }))
      calls.push_back(call);
  return calls;
}

// Looks only at kDialogTimerId; any other timer the window holds is ignored.
bool ProgramFixture::timerRunning() const { return driver.window().timers().running(kDialogTimerId); }

}  // namespace ostrel::console::tests
