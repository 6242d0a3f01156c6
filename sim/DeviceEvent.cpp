/*
 * Builds the pieces of device event text: a kind's name, zero-padded hex, SDO refusals, object
 * references and values decoded by their data type.
 */
#include "sim/DeviceEvent.h"

#include <cstdio>

#include "canopen/LittleEndian.h"

namespace ostrel::sim {
std::string_view toString(DeviceEventKind kind) {
  switch (kind) {
    case DeviceEventKind::BootUp: return "boot-up";
    case DeviceEventKind::NmtState: return "NMT";
    case DeviceEventKind::SdoRead: return "SDO read";
    case DeviceEventKind::SdoWrite: return "SDO write";
    case DeviceEventKind::OutputsChanged: return "outputs";
    case DeviceEventKind::Emcy: return "EMCY";
  }
  // Reached only for a value outside the enumerators.
  return "event";
}

std::string hexText(std::uint64_t value, int digits) {
  char text[24];
  // The * width zero-pads to `digits`, and a wider value still prints all its digits. 24 bytes
  // hold "0x", 16 digits and the terminator.
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string refusalText(canopen::SdoAbort abort) {
  return " refused: " + std::string(canopen::describe(abort)) + " (" + hexText(canopen::code(abort), 8) + ")";
}

std::string objectText(std::uint16_t index, std::uint8_t sub, std::string_view name) {
  std::string text = hexText(index, 4) + " sub " + std::to_string(sub);
  if (!name.empty()) text += " (" + std::string(name) + ")";
  return text;
}

std::string valueText(canopen::DataType type, std::span<const std::uint8_t> value) {
  if (type == canopen::DataType::VisibleString) return "\"" + std::string(value.begin(), value.end()) + "\"";
  const std::size_t size = canopen::sizeOf(type);
  // Types with no fixed size, types wider than 8 bytes, or a value of another length fall back to
  // a byte count.
  if (size == 0 || size > 8 || value.size() != size) return std::to_string(value.size()) + " bytes";
  const std::uint64_t raw = canopen::fromLittleEndian(value);
  const std::uint64_t mask = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
  // Example: INTEGER16 bytes FE FF give raw 0xFFFE with the top bit set, and (~raw + 1) & 0xFFFF =
  // 2, so the text is "-2 (0xFFFE)".
  const bool negative = canopen::isSigned(type) && ((raw >> (8 * size - 1)) & 1) != 0;
  const std::string number = negative ? "-" + std::to_string((~raw + 1) & mask) : std::to_string(raw);
  return number + " (" + hexText(raw, static_cast<int>(2 * size)) + ")";
}

}  // namespace ostrel::sim
