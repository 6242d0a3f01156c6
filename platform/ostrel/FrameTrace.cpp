#include "platform/ostrel/FrameTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace ostrel::library {

std::unique_ptr<FrameTrace> FrameTrace::fromEnvironment() {
  const char* path = std::getenv("OSTREL_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::unique_ptr<FrameTrace>(new FrameTrace(fd));
}

FrameTrace::~FrameTrace() { ::close(fd_); }

std::string FrameTrace::line(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "(%lld.%06lld) slot%u ", static_cast<long long>(at.count() / 1'000'000),
                static_cast<long long>(at.count() % 1'000'000), static_cast<unsigned>(slot));
  return stamp + frame.toString() + '\n';
}

void FrameTrace::record(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame) const {
  const std::string text = line(at, slot, frame);
  // A trace that cannot be written (disk full) must not disturb the bus: the line is lost.
  [[maybe_unused]] const ssize_t written = ::write(fd_, text.data(), text.size());
}

}  // namespace ostrel::library
