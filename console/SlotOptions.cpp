/*
 * Reads the --slot options among the arguments into slot and binding pairs. It stops at the first
 * malformed one and gives its reason as the error.
 */
#include "console/SlotOptions.h"

namespace ostrel::console {

namespace {

// "N=BINDING" as one slot option, or the reason it is none.
std::string parseOne(const std::string& value, SlotOption& option) {
  const std::size_t equals = value.find('=');
  // The equals sign must be the second character and the slot a single digit from 0 to 7. "3=sim"
  // passes, while "10=sim" and "sim" fail.
  if (equals != 1 || value[0] < '0' || value[0] > '7') return "--slot " + value + ": not N=BINDING with N 0 to 7";
  if (equals + 1 == value.size()) return "--slot " + value + ": no binding";
  option = {static_cast<std::uint8_t>(value[0] - '0'), value.substr(equals + 1)};
  return {};
}

}  // namespace

SlotOptions parseSlotOptions(const std::vector<std::string>& arguments, OtherArguments others) {
  SlotOptions options;
  // The loop ends at the first error, and the bindings read before it stay in the result.
  for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    std::string value;
    if (argument.starts_with("--slot=")) {
      value = argument.substr(7);
    } else if (argument == "--slot" && i + 1 < arguments.size()) {
      // The next argument is taken as the value, whatever it looks like.
      value = arguments[++i];
    } else if (argument != "--slot" && others == OtherArguments::Passed) {
      continue;
    } else {
      // Reached for a trailing --slot with nothing after it, or, under Refused, for any argument
      // that is no --slot option.
      options.error = argument == "--slot" ? "--slot: no N=BINDING after it" : "unknown argument " + argument;
      break;
    }
    SlotOption option;
    options.error = parseOne(value, option);
    if (options.error.empty()) options.bindings.push_back(option);
  }
  return options;
}

}  // namespace ostrel::console
