#include "platform/ostrel/FrameTrace.h"

#include "log/Categories.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

namespace ostrel::library {

namespace {

sigset_t sigpipeOnly() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

// A write to a FIFO without reader raises SIGPIPE at the writing thread. The writer keeps it
// blocked, so it stays pending there until taken here, and never reaches the process.
void takePendingSigpipe() {
  const sigset_t set = sigpipeOnly();
  const timespec now{};
  while (sigtimedwait(&set, nullptr, &now) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::shared_ptr<FrameTrace> FrameTrace::fromEnvironment() {
  const char* path = std::getenv("OSTREL_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  static std::mutex openMutex;
  static std::map<std::string, std::weak_ptr<FrameTrace>> open;  // guarded by openMutex
  const std::lock_guard lock(openMutex);
  std::weak_ptr<FrameTrace>& known = open[path];
  std::shared_ptr<FrameTrace> trace = known.lock();
  if (!trace) known = trace = FrameTrace::open(path);
  return trace;
}

std::unique_ptr<FrameTrace> FrameTrace::open(const std::string& path) {
  // Non-blocking: opening a FIFO would otherwise wait for a reader, and writing for it to read.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    const int error = errno;
    qCWarning(lcLibrary, "frame trace %s cannot be opened: %s%s; tracing nothing", path.c_str(), std::strerror(error),
              error == ENXIO ? " (a FIFO with no reader)" : "");
    return nullptr;
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    qCWarning(lcLibrary, "frame trace %s: no writer: %s; tracing nothing", path.c_str(), std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FrameTrace>(new FrameTrace(path, fd, wake));
}

FrameTrace::FrameTrace(std::string path, int fd, int wake) : path_(std::move(path)), fd_(fd), wake_(wake) {
  if (path_.ends_with(".pcapng")) pcapng_.emplace();
  pending_.reserve(kQueueDepth);
  writer_ = std::thread([this] { writeLoop(); });
}

FrameTrace::~FrameTrace() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t woken = ::write(wake_, &one, sizeof one);
  writer_.join();
  if (fd_ >= 0) ::close(fd_);
  ::close(wake_);
}

std::string FrameTrace::line(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "(%lld.%06lld) slot%u ", static_cast<long long>(at.count() / 1'000'000),
                static_cast<long long>(at.count() % 1'000'000), static_cast<unsigned>(slot));
  return stamp + frame.toString() + '\n';
}

std::string FrameTrace::encode(const Entry& e) {
  if (!pcapng_) return line(e.at, e.slot, e.frame);
  return pcapng_->frame(e.at, "slot" + std::to_string(e.slot), e.frame);
}

void FrameTrace::record(std::chrono::microseconds at, std::uint8_t slot, const can::Frame& frame) {
  bool firstDrop = false;
  {
    const std::lock_guard lock(mutex_);
    if (pending_.size() >= kQueueDepth) {
      firstDrop = counters_.dropped++ == 0;
    } else {
      pending_.push_back({at, slot, frame});
      ++accepted_;
    }
  }
  if (!firstDrop) return queued_.notify_one();
  // The writer may be waiting for the file: it says so on standard error, not this thread.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t woken = ::write(wake_, &one, sizeof one);
}

bool FrameTrace::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = accepted_;
  return done_.wait_for(lock, timeout, [&] { return finished_ >= target; });
}

FrameTrace::Counters FrameTrace::counters() const {
  const std::lock_guard lock(mutex_);
  return counters_;
}

void FrameTrace::writeLoop() {
  const sigset_t pipe = sigpipeOnly();
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  std::vector<Entry> batch;
  batch.reserve(kQueueDepth);
  std::string chunk;
  chunk.reserve(PIPE_BUF);
  for (bool stopping = false; !stopping;) {
    bool dropped = false;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return !pending_.empty() || stopping_; });
      batch.swap(pending_);
      stopping = stopping_;
      dropped = counters_.dropped > 0;
    }
    if (dropped) complain("lines dropped: the file does not take them as fast as the bus makes them");

    Counters done;
    std::uint64_t linesInChunk = 0;
    const auto writeOut = [&] {
      const bool written = writeChunk(chunk, stopping);
      (written ? done.written : done.dropped) += linesInChunk;
      if (!written && pcapng_) pcapng_->restart();  // the lost blocks may have held the headers
      chunk.clear();
      linesInChunk = 0;
    };
    for (const Entry& e : batch) {
      const std::string text = encode(e);
      if (chunk.size() + text.size() > PIPE_BUF) writeOut();
      chunk += text;
      ++linesInChunk;
    }
    if (linesInChunk > 0) writeOut();
    {
      const std::lock_guard lock(mutex_);
      counters_.written += done.written;
      counters_.dropped += done.dropped;
      finished_ += batch.size();
    }
    done_.notify_all();
    batch.clear();
  }
}

bool FrameTrace::writeChunk(const std::string& chunk, bool stopping) {
  for (std::size_t offset = 0; offset < chunk.size();) {
    if (fd_ < 0) return false;
    const ssize_t n = ::write(fd_, chunk.data() + offset, chunk.size() - offset);
    if (n >= 0) {
      offset += static_cast<std::size_t>(n);  // a regular file may take part of it when nearly full
    } else if (errno == EINTR) {
    } else if (errno == EAGAIN) {
      if (stopping || !waitWritable()) {
        complain("lines dropped: its reader does not read");
        return false;
      }
    } else if (errno == EPIPE) {
      takePendingSigpipe();
      giveUp("its reader has gone; tracing stops");
      return false;
    } else {
      complain(std::string("cannot be written: ") + std::strerror(errno) + "; lines dropped");
      return false;
    }
  }
  return true;
}

// Until the file takes more (true) or the trace stops (false). Says once that lines are being
// dropped as soon as record() starts dropping them.
bool FrameTrace::waitWritable() {
  for (;;) {
    {
      // The stop's wake-up may have been taken by an earlier wait.
      const std::lock_guard lock(mutex_);
      if (stopping_) return false;
    }
    pollfd watch[]{{fd_, POLLOUT, 0}, {wake_, POLLIN, 0}};
    if (::poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (watch[0].revents != 0) return true;  // writable, or an error the next write reports
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t taken = ::read(wake_, &wakes, sizeof wakes);
    complain("lines dropped: its reader does not read");  // or the stop, seen at the loop's start
  }
}

void FrameTrace::giveUp(const std::string& why) {
  complain(why);
  ::close(fd_);
  fd_ = -1;
}

void FrameTrace::complain(const std::string& why) {
  if (std::exchange(complained_, true)) return;
  qCWarning(lcLibrary, "frame trace %s: %s", path_.c_str(), why.c_str());
}

}  // namespace ostrel::library
