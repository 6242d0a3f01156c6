// ui.startup_ms: from starting a program's process to its dialog on screen (offscreen platform),
// DictFetch as the example: the program says "shown" at once (OSTREL_QUIT_WHEN_SHOWN) and closes.
#include <benchmark/benchmark.h>

#ifdef OSTREL_PROGRAM_DIR  // built with the Qt programs
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Milliseconds until the program printed "shown"; negative when it did not.
double startOnce() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "OSTREL_QUIT_WHEN_SHOWN=1"};
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = OSTREL_PROGRAM_DIR "/dictfetch";
  char* argv[] = {program.data(), nullptr};

  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets read return 0 once the child exits without printing
  // "shown", so the loop ends instead of blocking.
  close(pipeEnds[1]);
  std::string output;
  double elapsed = -1;
  char buffer[64];
  ssize_t got = 0;
  // Output accumulates across reads, so "shown" is still found when it arrives split over two
  // reads; the loop ends on end of file, an error, or a failed spawn.
  while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<std::size_t>(got));
    if (output.find("shown") != std::string::npos) {
      elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      break;
    }
  }
  close(pipeEnds[0]);
  // Waits for the program to close after it says "shown", so each run reaps its child before the
  // next starts.
  if (spawned == 0) waitpid(pid, nullptr, 0);
  return elapsed;
}

void BM_UiStartup(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    const double ms = startOnce();
    // One run that never shows its dialog ends the whole benchmark without a figure.
    if (ms < 0) return state.SkipWithError("the program did not show its dialog");
    times.push_back(ms);
  }
  // With 20 runs, nth_element places the element of sorted index 10 (the upper of the two middle
  // times), which is reported as the median.
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
  state.counters["ui.startup_ms"] = times[times.size() / 2];
}
BENCHMARK(BM_UiStartup)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // OSTREL_PROGRAM_DIR
