#include "can/TraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "can/CandumpLog.h"
#include "can/PcapngReader.h"

namespace ostrel::can {

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

TraceReading failed(const std::string& error) { return {{}, error}; }

}  // namespace

TraceReading readTraceFile(const std::string& path) {
  // Non-blocking: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failed(path + ": " + std::strerror(errno));
  struct stat info {};
  std::string text;
  std::string error;
  if (::fstat(fd, &info) != 0) {
    error = path + ": " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = path + ": " + kindOf(info.st_mode) + ", not a trace file";
  } else if (static_cast<std::uint64_t>(info.st_size) > kMaxTraceFileSize) {
    error = path + ": larger than 1 GiB, too large to replay";
  } else {
    text.resize(static_cast<std::size_t>(info.st_size));
    for (std::size_t done = 0; done < text.size() && error.empty();) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == 0) {
        text.resize(done);  // it shrank meanwhile: what is there is the trace
      } else if (errno != EINTR) {
        error = path + ": " + std::strerror(errno);
      }
    }
  }
  ::close(fd);
  if (!error.empty()) return failed(error);
  TraceReading reading = text.starts_with(kPcapngMagic) || path.ends_with(".pcapng") ? parsePcapng(text, path)
                                                                                     : parseCandumpLog(text, path);
  // Nothing to play is a mistake worth saying: a slot on it would wait in silence.
  if (reading.ok() && reading.frames.empty()) return failed(path + ": holds no frames");
  return reading;
}

}  // namespace ostrel::can
