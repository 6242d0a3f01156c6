/*
 * Lists, for each of the six programs, a dialog factory and shots whose steps drive that dialog
 * through DialogInput, and names the state also drawn at double scale, if any. The shots of a
 * scene run in order on one dialog, so each starts where the previous left off, beginning with
 * kOpened, which does nothing. Work that depends on time is brought about by runTicks, which moves
 * the library's virtual clock one timer period and then sends WM_TIMER itself. This way the bus
 * and the dialog's polling advance in step without real waiting.
 */
#include "tools/screenshots/Scenes.h"

#include <string_view>

#include "console/ConsoleSettings.h"
#include "dictfetch/DictFetchDlg.h"
#include "dictstore/DictStoreDlg.h"
#include "eavesdrop/EavesdropDlg.h"
#include "ioresponder/IoResponderDlg.h"
#include "metronome/MetronomeDlg.h"
#include "platform/ostrel/Testing.h"
#include "procdata/ProcDataDlg.h"

namespace ostrel::screenshots {
namespace {

using namespace console;

// Returns the dialog as CConsoleDlg, which the render tool needs for settings() and the tick
// steps.
template <typename Dialog>
std::unique_ptr<CConsoleDlg> make() {
  return std::make_unique<Dialog>();
}

// Replaces an edit's text as a user would. The selection is typed over with a backspace, then the
// new text goes in character by character, each char widened to char32_t.
void retype(afx::DialogInput& input, int id, std::string_view text) {
  input.selectText(id, {0, 100});
  input.type(id, U'\b');
  for (const char c : text) input.type(id, static_cast<char32_t>(c));
}

// Initial Master at 125 kbit/s, then node 3 added with the program's Add Node button.
void startWithNode3(afx::DialogInput& input, int addNode) {
  input.pick(kBaudRateSelector, 3);
  input.click(kInitialMasterButton);
  input.pick(kNodeSelector, 2);
  input.click(addNode);
}

// The bus and the dialog timer's work, tick by tick, in virtual time.
void runTicks(CConsoleDlg& dialog, int ticks) {
  // Each tick moves virtual time by exactly one kDialogTimerPeriod_ms before the timer message, so
  // 30 ticks cover 30 timer periods.
  for (int tick = 0; tick < ticks; ++tick) {
    library::testing::advance(canopen::fromMillis(kDialogTimerPeriod_ms));
    dialog.SendMessage(WM_TIMER, kDialogTimerId);
  }
}

// kOpened draws the dialog untouched. kStarted only clicks Initial Master.
const Shot kOpened{"opened", [](afx::DialogInput&, CConsoleDlg&) {}};
const Shot kStarted{"started", [](afx::DialogInput& input, CConsoleDlg&) { input.click(kInitialMasterButton); }};

}  // namespace

// Built once, on the first call. Each entry holds the factory, its shots and the double-scale
// state; only DictFetch ("reading") and ProcData ("polling") name one, and the rest leave it
// empty.
const std::vector<Scene>& scenes() {
  static const std::vector<Scene> all{
      {make<dictfetch::CDictFetchDlg>,
       {kOpened,
        {"reading",
         [](afx::DialogInput& input, CConsoleDlg&) {
           using namespace dictfetch;
           startWithNode3(input, kAddNodeButton);
           // Four index and sub-index pairs are read in turn. Both edits are retyped before each
           // Read SDO, so each request carries its own pair.
           for (const auto& [index, sub] :
                {std::pair{"1000", "00"}, std::pair{"1018", "01"}, std::pair{"1008", "00"}, std::pair{"1000", "01"}}) {
             retype(input, kIndexEdit, index);
             retype(input, kSubIndexEdit, sub);
             input.click(kReadSdoButton);
           }
         }}},
       "reading"},
      {make<dictstore::CDictStoreDlg>,
       {kOpened,
        {"writing",
         [](afx::DialogInput& input, CConsoleDlg&) {
           using namespace dictstore;
           startWithNode3(input, kAddNodeButton);
           retype(input, kIndexEdit, "6200");
           retype(input, kSubIndexEdit, "01");
           retype(input, kDataEdit1, "5A");
           input.click(kSdoSendButton);
           // The second send keeps the data typed for the first and changes only the index and
           // sub-index.
           retype(input, kIndexEdit, "1000");
           retype(input, kSubIndexEdit, "00");
           input.click(kSdoSendButton);  // read-only: the device aborts
         }}},
       ""},
      {make<eavesdrop::CEavesdropDlg>,
       {kOpened,
        {"monitoring",
         [](afx::DialogInput& input, CConsoleDlg& dialog) {
           startWithNode3(input, eavesdrop::kAddNodeButton);
           runTicks(dialog, 30);
         }}},
       ""},
      {make<procdata::CProcDataDlg>,
       {kOpened,
        {"polling",
         [](afx::DialogInput& input, CConsoleDlg& dialog) {
           using namespace procdata;
           startWithNode3(input, kAddNodeButton);
           runTicks(dialog, 40);
           retype(input, kCobIdEdit, "203");
           retype(input, kDataEdit1, "5A");
           input.pick(kLengthBox, 1);  // "2"
           input.click(kPdoWriteButton);
           // Only the COB-ID is retyped before Remote; the other fields keep what the PDO write
           // left.
           retype(input, kCobIdEdit, "183");
           input.click(kRemoteButton);
         }}},
       "polling"},
      {make<metronome::CMetronomeDlg>,
       {kOpened,
        {"sending",
         [](afx::DialogInput& input, CConsoleDlg&) {
           using namespace metronome;
           startWithNode3(input, kAddNodeButton);
           retype(input, kSyncTimerEdit, "100");
           retype(input, kSendTimesEdit, "50");
           input.click(kSendSyncButton);
           // The second Send SYNC runs on the SYNC ID, timer and count retyped here, on the same
           // dialog as the first send.
           retype(input, kSyncIdEdit, "81");
           retype(input, kSyncTimerEdit, "250");
           retype(input, kSendTimesEdit, "0");
           input.click(kSendSyncButton);
         }}},
       ""},
      {make<ioresponder::CIoResponderDlg>,
       {kOpened,
        {"serving",
         [](afx::DialogInput& input, CConsoleDlg& dialog) {
           // IoResponder has no Add Node, so the rate and node are chosen before the start.
           input.pick(kBaudRateSelector, 3);
           input.pick(kNodeSelector, 4);  // master ID 5
           input.click(kInitialMasterButton);
           runTicks(dialog, 60);  // the network's remote master exercises the module
         }}},
       ""},
  };
  return all;
}

}  // namespace ostrel::screenshots
