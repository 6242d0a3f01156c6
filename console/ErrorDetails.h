#pragma once
// The details of the error box after a library call failed: why it failed, in the library's own
// words for the slot ("19: slot 0 has no bus (bound by --slot): ..."), so that an operator who
// started the program from a desktop menu, with no standard error to read, still sees the reason.

#include <cstdint>
#include <string>

namespace ostrel::console {

// The slot's last-error text when it explains a failure with this code; empty when the library
// keeps none for it (a call refused before it reached the slot leaves an older one in place).
std::string ErrorDetails(std::uint8_t slot, std::uint16_t code);

}  // namespace ostrel::console
