// ui.listbox_insert_us_at_1e6: one sorted insert (LB_ADDSTRING) into a list box of the Qt
// realisation, offscreen, that already holds 1,000,000 lines, with the events it causes handled
// (the widget shown again). Beside it ui.listbox_bytes_per_line_at_1e6: the resident memory the
// million lines added, per line, over their text.
#include <benchmark/benchmark.h>

#ifdef OSTREL_BENCH_QT
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "bench/QtBench.h"
#include "platform/afx/Afx.h"
#include "platform/afx/DialogLifecycle.h"
#include "platform/afx/qt/QtWindowSystem.h"

namespace {

using namespace ostrel::afx;

constexpr UINT kTemplateId = 900;
constexpr int kList = 1000;
constexpr int kLines = 1'000'000;

const DialogResource kTemplate{kTemplateId,
                               {"List",
                                200,
                                150,
                                {10, "System"},
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                0,
                                {listBox(kList, {7, 7, 186, 136}, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER)}}};

class ListDlg : public CDialog {
 public:
  ListDlg() : CDialog(kTemplateId) {}
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kList, m_list);
  }
  CListBox m_list;
};

// A line as the SDO programs write them, its index spread so that inserts land all over.
std::string line(std::uint32_t key) {
  char text[64];
  std::snprintf(text, sizeof text, "%04X-%02X: %02X %02X %02X %02X : Read", key % 0xFFFF, (key >> 16) % 0xFF,
                key & 0xFF, (key >> 8) & 0xFF, (key >> 3) & 0xFF, (key >> 11) & 0xFF);
  return text;
}

void BM_ListBoxInsertAt1e6(benchmark::State& state) {
  ostrel::bench::qtApplication();
  ostrel::afx::qt::QtWindowSystem system;
  ListDlg dialog;
  if (!openDialogWindow(dialog)) {
    state.SkipWithError("the dialog did not open");
    return;
  }
  ostrel::bench::show(dialog);
  std::mt19937 random(1);
  const double before = ostrel::bench::residentBytes();
  double text = 0;
  for (int added = 0; added < kLines; ++added) {
    const std::string next = line(static_cast<std::uint32_t>(random()));
    text += static_cast<double>(next.size());
    dialog.m_list.AddString(next.c_str());
  }
  QApplication::processEvents();
  const double after = ostrel::bench::residentBytes();
  for (auto _ : state) {
    dialog.m_list.AddString(line(static_cast<std::uint32_t>(random())).c_str());
    QApplication::processEvents();
  }
  state.counters["ui.listbox_insert_us_at_1e6"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ui.listbox_bytes_per_line_at_1e6"] = (after - before - text) / kLines;
  closeDialogWindow(dialog, Teardown::Quiet);
}
BENCHMARK(BM_ListBoxInsertAt1e6)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
#endif
