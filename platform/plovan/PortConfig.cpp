/*
 * Parses a serial port configuration of five comma-separated fields, such as "COM1:,9600,N,8,1",
 * into a PortConfig, or nullopt when any field is off; empty text gives a default PortConfig. Each
 * field is checked in order and the first bad one ends the parse.
 */
#include "platform/plovan/PortConfig.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace ostrel::plovan {

namespace {

// The whole field must be digits: empty text, a sign, trailing characters or a value past 32 bits
// give nullopt.
std::optional<std::uint32_t> number(std::string_view field) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc{} || end != field.data() + field.size() || field.empty()) return std::nullopt;
  return value;
}

// Empty fields are kept, so "a,,b" gives three and a trailing comma gives an empty last field; the
// result is never empty.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

constexpr std::array<std::uint32_t, 12> kBaudRates{1200,  2400,  4800,   9600,   14400,  19200,
                                                   38400, 57600, 115200, 230400, 460800, 921600};

}  // namespace

std::optional<PortConfig> parsePortConfig(std::string_view text) {
  if (text.empty()) return PortConfig{};
  const auto fields = split(text, ',');
  // "COMn:" then four settings.
  if (fields.size() != 5 || fields[0].size() != 5 || !fields[0].starts_with("COM") || fields[0][4] != ':')
    return std::nullopt;
  PortConfig c;
  // Only a digit 1 to 9; COM0 and two-digit ports are refused.
  if (fields[0][3] < '1' || fields[0][3] > '9') return std::nullopt;
  c.port = static_cast<std::uint8_t>(fields[0][3] - '0');
  const auto baud = number(fields[1]);
  // Only listed rates: 9600 passes, 9601 fails.
  if (!baud || std::find(kBaudRates.begin(), kBaudRates.end(), *baud) == kBaudRates.end()) return std::nullopt;
  c.baud = *baud;
  // One of the letters N, E, O, M or S, upper case only.
  if (fields[2].size() != 1 || std::string_view("NEOMS").find(fields[2][0]) == std::string_view::npos)
    return std::nullopt;
  c.parity = fields[2][0];
  const auto data = number(fields[3]);
  if (!data || *data < 5 || *data > 8) return std::nullopt;
  c.dataBits = static_cast<std::uint8_t>(*data);
  const auto stop = number(fields[4]);
  // "1.5" fails number, so only whole 1 or 2 stop bits pass.
  if (!stop || (*stop != 1 && *stop != 2)) return std::nullopt;
  c.stopBits = static_cast<std::uint8_t>(*stop);
  return c;
}

}  // namespace ostrel::plovan
