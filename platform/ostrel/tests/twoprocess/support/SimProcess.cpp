/*
 * Runs a program as a child with its standard output on a pipe, reads that output only on demand
 * in waitForOutput, and ends the child in the destructor. A failed pipe leaves both descriptors at
 * -1, and a failed spawn leaves pid_ at -1; waits then return false and the destructor sends no
 * signal.
 */
#include "platform/ostrel/tests/twoprocess/support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <thread>
#include <utility>

extern char** environ;

namespace ostrel::library::test {

namespace {

using namespace std::chrono_literals;

// How long ostrel-sim may take to leave the bus after SIGTERM before it is killed.
constexpr auto kStopGuard = 3s;

// Non-blocking: true only once the child has ended and been reaped here.
bool exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

}  // namespace

SimProcess::SimProcess(std::string program, const std::vector<std::string>& arguments) {
  std::array<int, 2> out{-1, -1};
  // O_CLOEXEC keeps the pipe's own ends out of the child; the dup2 copy on its standard output
  // stays open across exec.
  if (pipe2(out.data(), O_CLOEXEC) != 0) return;
  std::vector<std::string> words{std::move(program)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must live until posix_spawn returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // posix_spawn does not search PATH, so the program must be a path; the child inherits this
  // process's environment as it is now.
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Without the parent's write end closed, read would never see end of file after the child exits.
  close(out[1]);
  stdout_ = out[0];
}

SimProcess::~SimProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGuard;
    bool gone = exited(pid_);
    // Polls every 10 ms until the child is reaped or kStopGuard passes.
    while (!gone && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
      gone = exited(pid_);
    }
    if (!gone) {
      kill(pid_, SIGKILL);
      // The blocking wait reaps the killed child so no zombie is left.
      waitpid(pid_, nullptr, 0);
    }
  }
  // Closed last: ostrel-sim must not die of SIGPIPE while it prints that it stops.
  if (stdout_ >= 0) close(stdout_);
}

bool SimProcess::waitForOutput(std::string_view text, std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (output_.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watch{stdout_, POLLIN, 0};
    // Gives up with no descriptor, no time left, or a poll that timed out or failed.
    if (stdout_ < 0 || left <= 0ms || poll(&watch, 1, static_cast<int>(left.count())) != 1) return false;
    char buffer[256];
    const ssize_t n = read(stdout_, buffer, sizeof buffer);
    // Zero is end of file: the child closed its output or exited.
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace ostrel::library::test
