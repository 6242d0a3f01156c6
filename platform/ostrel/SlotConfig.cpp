#include "platform/ostrel/SlotConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "can/Quoted.h"

namespace ostrel::library {

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;  // a slots file is a few lines

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A line without its comment: '#' or ';' at the start or after a space or tab begins one. One
// inside a word stays, for a virtualcan URL or a trace's path may hold it.
std::string_view withoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if ((line[i] == '#' || line[i] == ';') && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  return line;
}

std::optional<std::uint8_t> slotNumber(std::string_view key) {
  if (key.size() != 1 || key[0] < '0' || key[0] >= static_cast<char>('0' + kSlotCount)) return std::nullopt;
  return static_cast<std::uint8_t>(key[0] - '0');
}

struct ReadFile {
  bool exists = false;
  std::string text;
  std::string error;
};

// What stands at a path that cannot be opened for want of a file: nothing, or a symbolic link
// whose target is gone, which a user who made the link wants to hear about.
std::string danglingLink(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
  // Whole, unlike a word of a file: a path is often longer than a quoted word may be.
  return path + ": a symbolic link to '" + can::printable(target) + "', which does not exist";
}

// A missing file is no error; anything else that is not a small regular file is one. Opened
// without blocking, so a FIFO put in its place cannot hold the caller.
ReadFile readSlotFile(const std::string& path) {
  ReadFile r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    r.error = missing ? danglingLink(path) : path + ": cannot be read";
    r.exists = !r.error.empty();
    return r;
  }
  r.exists = true;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    r.error = path + ": not a regular file";
  } else if (static_cast<std::size_t>(info.st_size) > kMaxFileSize) {
    r.error = path + ": larger than 64 KiB, not a slots file";
  } else {
    r.text.resize(static_cast<std::size_t>(info.st_size));
    if (::read(fd, r.text.data(), r.text.size()) != info.st_size) r.error = path + ": cannot be read";
  }
  ::close(fd);
  return r;
}

// What a file says of the slot, or nullopt to look further.
std::optional<SlotChoice> fromFile(const std::string& path, std::uint8_t slot) {
  if (path.empty()) return std::nullopt;
  const ReadFile file = readSlotFile(path);
  if (!file.exists) return std::nullopt;
  if (!file.error.empty()) return SlotChoice::unbound(file.error, path);
  const SlotFile parsed = parseSlotFile(file.text, path);
  if (parsed.bindings[slot]) return parsed.bindings[slot];
  if (!parsed.fileError.empty()) return SlotChoice::unbound(parsed.fileError, path);
  return std::nullopt;
}

}  // namespace

SlotFile parseSlotFile(std::string_view text, const std::string& name) {
  SlotFile file;
  // Editors on other systems begin UTF-8 text with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(withoutComment(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    const std::string where = name + ":" + std::to_string(lineNumber);
    const auto malformed = [&](const std::string& why) {
      if (file.fileError.empty()) file.fileError = where + ": " + why;
    };
    if (line.empty() || line == "[slots]") continue;
    if (line[0] == '[') {
      malformed("unknown section " + std::string(line) + " (only [slots])");
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      malformed("not 'slot = binding'");
      continue;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    const std::optional<std::uint8_t> slot = slotNumber(key);
    if (!slot) {
      malformed(can::quoted(key) + " is not a slot (0 to 7)");
      continue;
    }
    std::optional<SlotChoice>& choice = file.bindings[*slot];
    if (choice) {
      choice = SlotChoice::unbound(where + ": slot " + std::string(key) + " is bound twice", where);
    } else if (value.empty()) {
      choice = SlotChoice::unbound(where + ": slot " + std::string(key) + " has no binding", where);
    } else {
      choice = SlotChoice::to(std::string(value), where);
    }
  }
  return file;
}

SlotArgument parseSlotArgument(std::string_view value) {
  const std::size_t equals = value.find('=');
  const std::string_view key = value.substr(0, equals);
  SlotArgument argument{.slot = slotNumber(key), .binding = {}, .error = {}};
  if (!argument.slot) argument.error = can::quoted(key) + " is not a slot (0 to 7)";
  if (equals != std::string_view::npos) argument.binding = std::string(value.substr(equals + 1));
  return argument;
}

SlotFiles SlotFiles::standard() {
  SlotFiles files{.user = {}, .system = "/etc/ostrel/slots.conf"};
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config != nullptr && *config == '/')
    files.user = std::string(config) + "/ostrel/slots.conf";
  else if (home != nullptr && *home != '\0')
    files.user = std::string(home) + "/.config/ostrel/slots.conf";
  return files;
}

SlotChoice chooseSlotBinding(std::uint8_t slot, const std::optional<std::string>& commandLine, const SlotFiles& files) {
  if (commandLine) {
    if (commandLine->empty())
      return SlotChoice::unbound("--slot " + std::to_string(slot) + "= has no binding", "--slot");
    return SlotChoice::to(*commandLine, "--slot");
  }
  const std::string variable = "OSTREL_SLOT" + std::to_string(slot);
  if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0')
    return SlotChoice::to(value, variable);
  if (auto choice = fromFile(files.user, slot)) return *choice;
  if (auto choice = fromFile(files.system, slot)) return *choice;
  return SlotChoice::to("sim", "default");
}

}  // namespace ostrel::library
