/*
 * Asks the library for the slot's last-error text and passes it on only when that text begins with
 * the given code.
 */
#include "console/ErrorDetails.h"

#include "ostrel/Ostrel.h"

namespace ostrel::console {

std::string ErrorDetails(std::uint8_t slot, std::uint16_t code) {
  char text[1024];
  if (Ostrel_LastErrorText(slot, text, sizeof text) != OSTREL_OK) return {};
  const std::string details(text);
  return details.starts_with(std::to_string(code) + ": ") ? details : std::string{};
}

}  // namespace ostrel::console
