#pragma once
// A FIFO of the test's own in a fresh temporary folder, to name in OSTREL_TRACE, and its reading
// end, opened when the test says and read only when it says.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ostrel::library::test {

class TraceFifo {
 public:
  TraceFifo() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-trace-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    path_ = folder_ / "trace.fifo";
    made_ = !folder_.empty() && ::mkfifo(path_.c_str(), 0600) == 0;
  }
  ~TraceFifo() {
    closeReader();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  TraceFifo(const TraceFifo&) = delete;
  TraceFifo& operator=(const TraceFifo&) = delete;

  bool made() const { return made_; }
  const std::filesystem::path& path() const { return path_; }

  // A reader that takes nothing until asked to.
  bool openReader() {
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return reader_ >= 0;
  }
  void closeReader() {
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
  }
  // What the FIFO holds now.
  std::string readAvailable() { return read(); }
  // Everything until the writing end closes.
  std::string readToEnd() {
    ::fcntl(reader_, F_SETFL, 0);
    return read();
  }

 private:
  std::string read() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
  bool made_ = false;
  int reader_ = -1;
};

}  // namespace ostrel::library::test
