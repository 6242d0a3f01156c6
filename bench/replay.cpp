// replay.init_ms_256mib, replay.shutdown_ms_256mib, replay.peak_rss_mib_256mib: a slot bound to
// replay: of a 256 MiB candump trace, made here in a temporary folder and removed after. Each run
// starts the slot with the file out of the page cache, lets the trace play for half a second at
// 1000 times its pace (as fast as the player goes: some 32,000 frames read and played), and
// shuts the slot down; the figures are the slowest Ostrel_MasterInit and Ostrel_MasterShutdown of
// the runs, and the process's peak resident memory over them (its peak reset once the file is
// written).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ostrel/Ostrel.h"
#include "ostrel/PlovanSDK.h"

namespace {

constexpr std::uint8_t kSlot = 6;
constexpr std::uint8_t kMode = 1;
constexpr std::uint8_t k125kbit = 3;
constexpr std::uint64_t kTraceBytes = std::uint64_t{256} << 20;

// A plant recorded for about two hours: a frame every millisecond, heartbeats and TPDOs of four
// nodes; written through a small buffer, so the writing leaves no memory behind.
bool writeTrace(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  char line[64];
  for (std::uint64_t written = 0, k = 0; written < kTraceBytes; ++k) {
    const std::uint64_t micros = 1'718'000'000'000'000 + k * 1'000;
    const unsigned node = 1 + k % 4;
    const int n = k % 50 < 4 ? std::snprintf(line, sizeof line, "(%llu.%06llu) slot0 7%02X#05\n",
                                             static_cast<unsigned long long>(micros / 1'000'000),
                                             static_cast<unsigned long long>(micros % 1'000'000), node)
                             : std::snprintf(line, sizeof line, "(%llu.%06llu) slot0 %X8%X#%016llX\n",
                                             static_cast<unsigned long long>(micros / 1'000'000),
                                             static_cast<unsigned long long>(micros % 1'000'000),
                                             1 + static_cast<unsigned>(k % 3), node,
                                             static_cast<unsigned long long>(k * 0x9E3779B97F4A7C15ull));
    if (std::fwrite(line, 1, static_cast<std::size_t>(n), file) != static_cast<std::size_t>(n)) break;
    written += static_cast<std::uint64_t>(n);
  }
  return std::fclose(file) == 0 && std::filesystem::file_size(path) >= kTraceBytes;
}

// Drops the file's pages from the page cache, so that a start reads it from the disk.
void evict(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// "VmHWM" or "VmRSS" of /proc/self/status, in MiB; negative when it cannot be read.
double statusMib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
  return -1;
}

// The peak resident memory starts again from what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_Replay256MiB(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "ostrel-bench-replay-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return state.SkipWithError("no temporary folder");
  const std::filesystem::path trace = std::filesystem::path(folder) / "big.log";
  if (!writeTrace(trace)) {
    std::filesystem::remove_all(folder);
    return state.SkipWithError("the trace could not be written");
  }
  const std::string binding = "replay:" + trace.string() + ",speed=1000";
  const std::int32_t port = uart_Open("");
  double slowestInit = 0, slowestShutdown = 0;
  state.counters["rss_before_mib"] = statusMib("VmRSS");
  resetPeak();
  for (auto _ : state) {
    evict(trace);
    Ostrel_SlotBind(kSlot, binding.c_str());
    auto start = std::chrono::steady_clock::now();
    const std::uint16_t started = Ostrel_MasterInit(kSlot, port, 0, k125kbit, kMode);
    slowestInit = std::max(slowestInit, millisSince(start));
    if (started != OSTREL_OK) {
      state.SkipWithError("the replay slot did not start");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    start = std::chrono::steady_clock::now();
    Ostrel_MasterShutdown(kSlot);
    slowestShutdown = std::max(slowestShutdown, millisSince(start));
  }
  const double peak = statusMib("VmHWM");
  Ostrel_SlotBind(kSlot, nullptr);
  uart_Close(port);
  std::filesystem::remove_all(folder);
  if (state.error_occurred()) return;
  state.counters["replay.init_ms_256mib"] = slowestInit;
  state.counters["replay.shutdown_ms_256mib"] = slowestShutdown;
  state.counters["replay.peak_rss_mib_256mib"] = peak;
}
// Named in lower case, as ./ostrel bench replay asks for it.
BENCHMARK(BM_Replay256MiB)->Name("replay_256MiB")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
