// Runs the benchmarks, then prints every named figure once as "name: value unit".
// A figure is a user counter whose name contains a dot ("sdo.expedited_per_s_inline").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#ifdef OSTREL_BENCH_QT
#include "bench/QtBench.h"
#endif

namespace {

std::string unitOf(const std::string& name) {
  // Before the time units: "sync.cpu_percent_10ms" is a percentage, measured at a 10 ms period.
  if (name.find("percent") != std::string::npos) return "%";
  if (name.find("kib_per_s") != std::string::npos) return "KiB/s";
  if (name.find("_mib") != std::string::npos) return "MiB";
  if (name.find("per_s") != std::string::npos) return "/s";
  if (name.find("_us") != std::string::npos) return "us";
  if (name.find("_mb") != std::string::npos) return "MB";
  if (name.find("_ms") != std::string::npos) return "ms";
  return "";
}

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only for a terminal: captured tables stay plain text.
  FigureReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        failed_ = true;
        continue;
      }
      // With repetitions, the figure is the mean; the spread statistics are not figures.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
      for (const auto& [name, counter] : run.counters)
        if (name.find('.') != std::string::npos) figures_[name] = counter.value;
    }
  }
  void print() const {
    std::printf("\n");
    for (const auto& [name, value] : figures_) {
      const std::string unit = unitOf(name);
      std::printf("%s: %.6g%s%s\n", name.c_str(), value, unit.empty() ? "" : " ", unit.c_str());
    }
  }
  bool failed() const { return failed_; }

 private:
  std::map<std::string, double> figures_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef OSTREL_BENCH_QT
  // Made first, on the main thread, as a Qt program makes it: the library's Qt CAN buses then use
  // it, and the user-interface benchmarks may follow the library's in one run.
  ostrel::bench::qtApplication();
#endif
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print();
  benchmark::Shutdown();
  // A benchmark that could not measure (its slot did not start) leaves its figure out: say so.
  return reporter.failed() ? 1 : 0;
}
