// ui.procdata_day_rss_mb: the resident memory after a day of ProcData's poll in its Qt list box,
// offscreen — 3,500,000 poll lines (4 transmit PDOs, new data about every tick) — and beside it
// ui.procdata_day_insert_us, one more poll line's sorted insert at that size with its events
// handled.
#include <benchmark/benchmark.h>

#ifdef OSTREL_BENCH_QT
#include <array>
#include <cstdint>
#include <random>

#include "bench/QtBench.h"
#include "console/ConsoleState.h"
#include "console/HexEntry.h"
#include "ostrel/PlovanSDK.h"
#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/qt/QtWindowSystem.h"
#include "procdata/ProcDataDlg.h"

namespace {

using namespace ostrel;

constexpr int kDayOfLines = 3'500'000;

// A poll line as ProcData adds it: TPDO 1..4 of node 5, two to eight changing bytes.
CString pollLine(std::mt19937& random) {
  const std::uint16_t cobIds[] = {0x185, 0x285, 0x385, 0x485};
  std::array<std::uint8_t, 8> data{};
  for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
  const std::uint32_t pdo = random() % 4;
  CString line = console::PdoLine(cobIds[pdo], std::span(data.data(), pdo == 0 ? 2 : 8));
  line.Format("%s: Get TxPDO", line.GetString());
  return line;
}

void BM_ProcDataDay(benchmark::State& state) {
  bench::qtApplication();
  afx::qt::QtWindowSystem system;
  {
    procdata::CProcDataDlg dialog;
    if (!afx::openDialogWindow(dialog)) {
      state.SkipWithError("the dialog did not open");
      return;
    }
    ostrel::bench::show(dialog);
    CWnd& list = *dialog.GetDlgItem(procdata::kResultList);
    std::mt19937 random(5);
    for (int line = 0; line < kDayOfLines; ++line) {
      list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pollLine(random).GetString()));
      if (line % 4 == 3) QApplication::processEvents();  // a tick's four lines, then the event loop
    }
    QApplication::processEvents();
    state.counters["ui.procdata_day_rss_mb"] = bench::residentBytes() / (1024.0 * 1024.0);
    for (auto _ : state) {
      list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pollLine(random).GetString()));
      QApplication::processEvents();
    }
    state.counters["ui.procdata_day_insert_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    afx::closeDialogWindow(dialog, afx::Teardown::Quiet);
  }
  uart_Close(console::console().port);
}
BENCHMARK(BM_ProcDataDay)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
#endif
