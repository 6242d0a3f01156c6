#pragma once
// ostrel-sim (or another program of ours) in a process of its own, for tests that put the library
// on the same virtual bus. It is stopped when the guard goes, whatever the test did: SIGTERM (it
// leaves the bus orderly), then SIGKILL if it lingers, and reaped either way.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::library::test {

class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& arguments) : SimProcess(OSTREL_SIM_PROGRAM, arguments) {}
  SimProcess(std::string program, const std::vector<std::string>& arguments);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // True once its standard output carried `text`; false when the guard passes or the output ends
  // (the process failed: its standard error is the test's).
  bool waitForOutput(std::string_view text, std::chrono::milliseconds guard);
  // What it printed so far, for failure messages. Its output is read only here: the pipe holds far
  // more than the few events a test makes it print.
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string output_;
};

}  // namespace ostrel::library::test
