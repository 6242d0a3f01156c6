#pragma once
// The programs' command line: --slot N=BINDING (or --slot=N=BINDING), repeatable, binds slot N
// (0..7) to a bus for the program's Initial Master: "sim", "sim:untimed" or a Qt CAN device
// "plugin:interface" such as "socketcan:can0". Nothing else is taken (Qt has removed its own
// options by then).

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::console {

struct SlotOption {
  std::uint8_t slot = 0;
  std::string binding;
};

struct SlotOptions {
  std::vector<SlotOption> bindings;
  std::string error;  // the first argument that is wrong, and why; empty when all are good
};

inline constexpr const char* kSlotOptionsUsage =
    "[--slot N=BINDING]...  N: a slot 0 to 7; BINDING: sim, sim:untimed or plugin:interface (socketcan:can0)";

// The arguments after the program's name.
SlotOptions parseSlotOptions(const std::vector<std::string>& arguments);

}  // namespace ostrel::console
