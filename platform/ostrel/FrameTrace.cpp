#include "platform/ostrel/FrameTrace.h"

#include "log/Categories.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// What a write raises at the writing thread: SIGPIPE for a FIFO without reader, SIGXFSZ for a file
// at the file-size limit (ulimit -f). The writer keeps them blocked, so they stay pending there
// until taken here, and never reach the process.
sigset_t writeSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  sigaddset(&set, SIGXFSZ);
  return set;
}

void takePending(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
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
      firstDrop = queueOverflows_++ == 0;
      ++counters_.dropped;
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
  const sigset_t held = writeSignals();
  pthread_sigmask(SIG_BLOCK, &held, nullptr);

  std::vector<Entry> batch;
  batch.reserve(kQueueDepth);
  std::string chunk;
  chunk.reserve(PIPE_BUF);
  for (bool stopping = false; !stopping;) {
    bool overflowed = false;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return !pending_.empty() || stopping_; });
      batch.swap(pending_);
      stopping = stopping_;
      overflowed = queueOverflows_ > 0;
    }
    if (overflowed) complain("lines dropped: the file does not take them as fast as the bus makes them");

    Counters done;
    std::vector<std::size_t> ends;  // of the chunk's records
    // False when a record was lost: a pcapng trace then begins a new section, since the lost
    // blocks may have held the headers.
    const auto writeOut = [&] {
      const std::size_t whole = writeChunk(chunk, ends, stopping);
      done.written += whole;
      done.dropped += ends.size() - whole;
      const bool all = whole == ends.size();
      if (!all && pcapng_) pcapng_->restart();
      chunk.clear();
      ends.clear();
      return all;
    };
    for (const Entry& e : batch) {
      std::string text = encode(e);
      // Encoded again after a loss, so that it carries the new section's headers.
      if (chunk.size() + text.size() > PIPE_BUF && !writeOut() && pcapng_) text = encode(e);
      chunk += text;
      ends.push_back(chunk.size());
    }
    if (!ends.empty()) writeOut();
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

std::size_t FrameTrace::writeChunk(const std::string& chunk, const std::vector<std::size_t>& ends, bool stopping) {
  std::size_t offset = 0;
  while (offset < chunk.size() && fd_ >= 0) {
    const ssize_t n = ::write(fd_, chunk.data() + offset, chunk.size() - offset);
    if (n >= 0) {
      offset += static_cast<std::size_t>(n);  // a regular file may take part of it when nearly full
    } else if (errno == EINTR) {
    } else if (errno == EAGAIN) {
      if (stopping || !waitWritable()) {
        complain("lines dropped: its reader does not read");
        break;
      }
    } else if (errno == EPIPE) {
      takePending(SIGPIPE);
      giveUp("its reader has gone; tracing stops");
      break;
    } else {
      if (errno == EFBIG) takePending(SIGXFSZ);
      stopRecording(std::strerror(errno));
      break;
    }
  }
  const auto whole = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
  if (whole < ends.size()) {
    cutBack(offset - (whole == 0 ? 0 : ends[whole - 1]));
    droppedWhileStopped_ += ends.size() - whole;
  } else {
    resumeRecording();
  }
  return whole;
}

void FrameTrace::cutBack(std::size_t bytes) {
  if (bytes == 0 || fd_ < 0) return;
  // Appending leaves the offset at the end of what this trace wrote; a record another writer
  // appended after it meanwhile stays, and the part before it with it.
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  struct stat info {};
  if (end < 0 || ::fstat(fd_, &info) != 0 || info.st_size != end) return;
  if (::ftruncate(fd_, end - static_cast<off_t>(bytes)) != 0)
    complain(std::string("a record cut short cannot be removed: ") + std::strerror(errno));
}

void FrameTrace::stopRecording(const char* why) {
  if (std::exchange(stopped_, true)) return;
  droppedWhileStopped_ = 0;
  qCWarning(lcLibrary, "frame trace %s: recording stops: %s; frames are dropped whole until the file takes them again",
            path_.c_str(), why);
}

void FrameTrace::resumeRecording() {
  if (!std::exchange(stopped_, false)) return;
  qCWarning(lcLibrary, "frame trace %s: recording resumes after %llu frames dropped", path_.c_str(),
            static_cast<unsigned long long>(droppedWhileStopped_));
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
