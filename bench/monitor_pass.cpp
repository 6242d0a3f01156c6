// ui.monitor_pass_us: one Eavesdrop monitor pass (RefreshMonitor) with the real library and the
// Qt list box, offscreen: a simulated CiA 401 device added with its 8 PDOs, the list emptied and
// filled with its 10 lines, and the events that causes handled (the list drawn again).
#include <benchmark/benchmark.h>

#ifdef OSTREL_BENCH_QT
#include "bench/QtBench.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleState.h"
#include "eavesdrop/EavesdropDlg.h"
#include "ostrel/PlovanSDK.h"
#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "platform/ostrel/Testing.h"

namespace {

using namespace ostrel;

void BM_MonitorPass(benchmark::State& state) {
  bench::qtApplication();
  afx::qt::QtWindowSystem system;
  library::testing::useVirtualTime(true);
  {
    eavesdrop::CEavesdropDlg dialog;
    if (!afx::openDialogWindow(dialog)) {
      state.SkipWithError("the dialog did not open");
      return;
    }
    ostrel::bench::show(dialog);
    dialog.SendMessage(WM_COMMAND, afx::commandParam(console::kInitialMasterButton, BN_CLICKED));
    dialog.GetDlgItem(console::kNodeSelector)->SendMessage(CB_SETCURSEL, 2);
    dialog.SendMessage(WM_COMMAND, afx::commandParam(console::kNodeSelector, CBN_SELCHANGE));
    dialog.SendMessage(WM_COMMAND, afx::commandParam(eavesdrop::kAddNodeButton, BN_CLICKED));
    library::testing::advance(canopen::fromMillis(2000));  // the plant master starts the device
    dialog.RefreshMonitor();
    const int lines = static_cast<int>(dialog.GetDlgItem(eavesdrop::kMonitorList)->SendMessage(LB_GETCOUNT));
    for (auto _ : state) {
      dialog.RefreshMonitor();
      QApplication::processEvents();
    }
    state.counters["ui.monitor_pass_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lines"] = lines;
    afx::closeDialogWindow(dialog, afx::Teardown::Destroy);
  }
  uart_Close(console::console().port);
  library::testing::useVirtualTime(false);
}
BENCHMARK(BM_MonitorPass)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
