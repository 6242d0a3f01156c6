/*
 * Reads candump log text line by line through a ByteStream, making each non-blank line a
 * RecordedFrame of time stamp and frame. The reader finds the next newline within a bounded peek,
 * consumes the line and passes it to parseLine, which needs exactly three words and checks the
 * stamp and the frame text. Errors name the file and the line; parseCandumpLog runs the same
 * reader over text held in memory.
 */
#include "can/CandumpLog.h"

#include "can/Quoted.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace ostrel::can {

namespace {

// Accepts only a whole run of decimal digits that fits in int64. A sign is refused, since
// from_chars takes a leading minus, and any trailing character fails.
std::optional<std::int64_t> digits(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || text[0] == '-' || text[0] == '+')
    return std::nullopt;
  return value;
}

// "(seconds.micros)": six digits after the point, as candump writes them.
std::optional<std::chrono::microseconds> stamp(std::string_view text) {
  if (text.size() < 3 || text.front() != '(' || text.back() != ')') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 != 6) return std::nullopt;
  const auto seconds = digits(text.substr(0, point));
  const auto micros = digits(text.substr(point + 1));
  // Seconds above kLatestRecordedSecond are refused; otherwise (12.000034) becomes 12 * 1,000,000
  // + 34 = 12,000,034 µs.
  if (!seconds || !micros || *seconds > kLatestRecordedSecond) return std::nullopt;
  return std::chrono::microseconds{*seconds * 1'000'000 + *micros};
}

// The line's words split at single spaces or tabs.
std::optional<RecordedFrame> parseLine(std::string_view line, std::string& why) {
  std::string_view words[3];
  std::size_t count = 0;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    // A fourth word is refused as soon as it starts, so a long tail is never split further.
    if (count == 3) {
      why = "more than a time stamp, an interface and a frame";
      return std::nullopt;
    }
    words[count++] = line.substr(0, end);
    line.remove_prefix(end);
  }
  if (count != 3) {
    why = "not '(seconds.micros) interface ID#DATA'";
    return std::nullopt;
  }
  const auto at = stamp(words[0]);
  if (!at) {
    why = quoted(words[0]) + " is not a time stamp (seconds.micros) in parentheses";
    return std::nullopt;
  }
  const auto frame = Frame::parse(words[2]);
  if (!frame) {
    why = quoted(words[2]) + " is not a CAN frame (ID#DATA, ID#R or ID#Rn, an 11-bit ID)";
    return std::nullopt;
  }
  return RecordedFrame{*at, *frame};
}

class CandumpLogReader final : public TraceReader {
 public:
  CandumpLogReader(ByteStream stream, std::string name) : TraceReader(std::move(stream), std::move(name)) {}

 private:
  std::optional<RecordedFrame> read(std::string& error) override {
    for (;;) {
      // Peeking one byte beyond the limit tells a line of exactly kLongestCandumpLine bytes plus
      // its newline apart from one that is too long.
      const std::string_view window = stream().peek(kLongestCandumpLine + 1);
      if (window.empty()) return std::nullopt;
      ++lineNumber_;
      const std::size_t end = window.find('\n');
      if (end == std::string_view::npos && window.size() > kLongestCandumpLine) {
        error = where() + "a line of more than " + std::to_string(kLongestCandumpLine) + " bytes";
        return std::nullopt;
      }
      // A last line without its end is whole only where the file ends, not where reading failed.
      if (end == std::string_view::npos && !stream().failure().empty()) return std::nullopt;
      std::string_view line = window.substr(0, end);
      // Consuming size + 1 takes the newline too. On a last line without one, end is npos, line is
      // the whole window, and consume() clamps to the bytes held.
      stream().consume(line.size() + 1);
      // Windows line endings are accepted by dropping the carriage return.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
      std::string why;
      if (auto recorded = parseLine(line, why)) return recorded;
      error = where() + why;
      return std::nullopt;
    }
  }
  std::string where() const { return name() + ":" + std::to_string(lineNumber_) + ": "; }

  std::uint64_t lineNumber_ = 0;
};

}  // namespace

std::unique_ptr<TraceReader> candumpLogReader(ByteStream stream, std::string name) {
  return std::make_unique<CandumpLogReader>(std::move(stream), std::move(name));
}

TraceReading parseCandumpLog(std::string_view text, const std::string& name) {
  return readAll(*candumpLogReader(ByteStream::over(text), name));
}

}  // namespace ostrel::can
