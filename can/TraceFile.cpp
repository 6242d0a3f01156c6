/*
 * Opens a trace file for frame-by-frame reading, refusing anything that is not a regular file or
 * that yields no first frame. openTraceFile opens the descriptor without blocking, wraps it in
 * FileSource so every early return closes it, checks its type with fstat, then lets traceReader
 * choose the pcapng or candump reader. Peeking the first frame makes an empty or unreadable file
 * fail here, with a message naming the file.
 */
#include "can/TraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::ptrdiff_t read(std::span<char> into) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into.data(), into.size());
      // A read interrupted by a signal is retried; any other result, 0 at the end or -1 with errno
      // set, goes back to the caller.
      if (n >= 0 || errno != EINTR) return n;
    }
  }

 private:
  const int fd_;
};

TraceOpening refused(std::string error) { return {nullptr, std::move(error)}; }

}  // namespace

TraceOpening openTraceFile(const std::string& path) {
  // Non-blocking: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refused(path + ": " + std::strerror(errno));
  auto source = std::make_unique<FileSource>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return refused(path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return refused(path + ": " + kindOf(info.st_mode) + ", not a trace file");
  TraceOpening opened{traceReader(ByteStream(std::move(source)), path), {}};
  if (opened.reader->peek() != nullptr) return opened;
  // Nothing to play is a mistake worth saying: a slot on it would wait in silence.
  return refused(opened.reader->error().empty() ? path + ": holds no frames" : opened.reader->error());
}

std::unique_ptr<TraceReader> traceReader(ByteStream stream, std::string name) {
  // Either test is enough: a file named t.log that begins with the pcapng magic is still read as
  // pcapng.
  const bool pcapng = stream.peek(kPcapngMagic.size()) == kPcapngMagic || name.ends_with(".pcapng");
  return pcapng ? pcapngReader(std::move(stream), std::move(name))
                : candumpLogReader(std::move(stream), std::move(name));
}

}  // namespace ostrel::can
